package crumbvale.app;

// The activity's side of the app's life as the tests drive it: what onCreate (once the surface
// exists), onPause and onResume hand to the game.
public class AppLifecycle {
    static native boolean nativeLaunched();

    static native void nativeEnterBackground();

    static native void nativeEnterForeground();

    public static boolean onSurfaceReady() {
        return nativeLaunched();
    }

    public static void onPause() {
        nativeEnterBackground();
    }

    public static void onResume() {
        nativeEnterForeground();
    }
}
