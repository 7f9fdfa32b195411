package runtimetest;

/** Exceptions that cannot describe themselves, for the tests of native exception texts. */
public final class FaultyThrowables {
    private FaultyThrowables() {}

    /** Its toString throws. */
    public static final class ThrowingToString extends RuntimeException {
        private static final long serialVersionUID = 1L;

        public ThrowingToString(String message) {
            super(message);
        }

        @Override
        public String toString() {
            throw new IllegalStateException("no description");
        }
    }

    /** Its toString gives null. */
    public static final class NullToString extends RuntimeException {
        private static final long serialVersionUID = 1L;

        public NullToString(String message) {
            super(message);
        }

        @Override
        public String toString() {
            return null;
        }
    }
}
