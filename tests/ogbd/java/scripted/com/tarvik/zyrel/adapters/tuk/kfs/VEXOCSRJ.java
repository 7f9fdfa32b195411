package com.tarvik.zyrel.adapters.tuk.kfs;

/** A document for the scripted BOD class: it only keeps the last segment written of each class. */
public class VEXOCSRJ {
    final java.util.Map<Class<?>, Object> segments = new java.util.HashMap<>();
}
