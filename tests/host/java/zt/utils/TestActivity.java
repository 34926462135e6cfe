package zt.utils;

// Stands in for the host activity that receives social-analytics events.
public class TestActivity {
    public static void logFacebookEvent(String name, String params) {
        ZTUtils.record("social " + name + " " + params);
    }
}
