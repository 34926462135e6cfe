package zt.utils;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

// The host class as the game's tests see it: records every call it receives, answers questions
// from a table the test fills, and answers callback actions from a thread of its own.
public class ZTUtils {
    public static native void cppcallback(int result, String text, int action);

    public static native String javaActionRetString(int code);

    private static final List<String> received = new ArrayList<>();
    private static final Map<Integer, String> answers = new ConcurrentHashMap<>();
    private static final List<Thread> threads = new ArrayList<>();

    public static void cpp_actionvoid(int code, String text) {
        record("void " + code + " " + text);
        if (code == 999) {
            throw new IllegalStateException("host failure");
        }
    }

    public static void cpp_actionvoid_callback(int code, int value, String text) {
        record("callback " + code + " " + value + " " + text);
        start(() -> cppcallback(value, "answer:" + text, code));
    }

    public static String cpp_action_retstring(int code, String text) {
        record("ask " + code + " " + text);
        return answers.get(code);
    }

    // ---- for the tests ----

    public static void setAnswer(int code, String answer) {
        answers.put(code, answer);
    }

    public static synchronized String[] takeReceived() {
        String[] all = received.toArray(new String[0]);
        received.clear();
        return all;
    }

    // `count` threads, each reporting `perThread` results: result = thread, text "t:i", action.
    public static void callBackFromThreads(int count, int perThread, int action) {
        for (int t = 0; t < count; ++t) {
            final int thread = t;
            start(() -> {
                for (int i = 0; i < perThread; ++i) {
                    cppcallback(thread, thread + ":" + i, action);
                }
            });
        }
    }

    public static String askGame(int code) {
        return javaActionRetString(code);
    }

    public static void joinThreads() throws InterruptedException {
        List<Thread> running;
        synchronized (ZTUtils.class) {
            running = new ArrayList<>(threads);
            threads.clear();
        }
        for (Thread thread : running) {
            thread.join();
        }
    }

    static synchronized void record(String line) {
        received.add(line);
    }

    private static synchronized void start(Runnable work) {
        Thread thread = new Thread(work);
        threads.add(thread);
        thread.start();
    }
}
