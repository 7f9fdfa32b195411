package com.tarvik.zyrel.adapters.tuk.kfs;

import java.util.Objects;
import org.w3c.dom.Node;

/**
 * The keys of the document interface: paths from the cursor to one node, read step by step as
 * {@link VEXOXMLIJ} describes them. A malformed key is refused with an
 * {@link IllegalArgumentException} that says what is wrong with it.
 */
final class XmlKeys {

    private XmlKeys() {
    }

    /** The node the key selects from the document's cursor, or null when there is none. */
    static Node select(VEXOCSRJ doc, String key) {
        Objects.requireNonNull(key, "the key is null");
        Node node = doc.getCursor();
        String path = key;
        if (path.startsWith("/")) {
            node = doc.getDocument();
            path = path.substring(1);
        }
        if (path.isEmpty()) {
            return key.isEmpty() ? refuse(key, "it is empty") : node;
        }
        for (String step : path.split("/", -1)) {
            if (node == null) {
                return null;
            }
            node = switch (step) {
                case "." -> node;
                case ".." -> node.getParentNode();
                default -> stepDown(node, key, step);
            };
        }
        return node;
    }

    private static Node stepDown(Node node, String key, String step) {
        String name = step;
        int occurrence = 1;
        int bracket = step.indexOf('[');
        if (bracket >= 0) {
            if (!step.endsWith("]")) {
                return refuse(key, "the step <" + step + "> lacks its closing bracket");
            }
            name = step.substring(0, bracket);
            try {
                occurrence = Integer.parseInt(step.substring(bracket + 1, step.length() - 1));
            } catch (NumberFormatException e) {
                return refuse(key, "the step <" + step + "> has no whole number in brackets");
            }
        }
        if (name.isEmpty()) {
            return refuse(key, "it has an empty step");
        }
        return DomNodes.nthChild(node, DomNodes.elementNamed(name), occurrence);
    }

    private static Node refuse(String key, String why) {
        throw new IllegalArgumentException("The key <" + key + "> is malformed: " + why);
    }
}
