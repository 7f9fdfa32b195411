package com.tarvik.zyrel.adapters.tuk.kfs;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/** What a C binding can find in a class through JNI: public methods and constructors by name and descriptor. */
final class JniSignatures {

    private JniSignatures() {
    }

    /** Every public method declared by the class, as "name(descriptor)", prefixed "static " when it is. */
    static Set<String> publicMethods(Class<?> type) {
        return Stream.of(type.getDeclaredMethods())
                .filter(method -> Modifier.isPublic(method.getModifiers()))
                .map(JniSignatures::signature)
                .collect(Collectors.toSet());
    }

    /** Every public constructor of the class, as "&lt;init&gt;(descriptor)V". */
    static Set<String> publicConstructors(Class<?> type) {
        return Stream.of(type.getConstructors())
                .map(constructor -> "<init>" + descriptor(constructor.getParameterTypes(), void.class))
                .collect(Collectors.toSet());
    }

    static String signature(Method method) {
        return (Modifier.isStatic(method.getModifiers()) ? "static " : "") + method.getName()
                + descriptor(method.getParameterTypes(), method.getReturnType());
    }

    static String descriptor(Class<?>[] parameters, Class<?> result) {
        return Stream.of(parameters).map(JniSignatures::descriptor).collect(Collectors.joining("", "(", ")"))
                + descriptor(result);
    }

    static String descriptor(Class<?> type) {
        if (type.isArray()) {
            return "[" + descriptor(type.getComponentType());
        }
        return switch (type.getName()) {
            case "boolean" -> "Z";
            case "byte" -> "B";
            case "char" -> "C";
            case "short" -> "S";
            case "int" -> "I";
            case "long" -> "J";
            case "float" -> "F";
            case "double" -> "D";
            case "void" -> "V";
            default -> "L" + type.getName().replace('.', '/') + ";";
        };
    }
}
