/*
 * Frees a libplist tree bottom-up in a loop. It walks down first children to a childless node,
 * removes that node from its parent container (which frees it), then resumes from the parent, so
 * the call depth never grows with nesting. firstChild and detach hide the difference between
 * arrays and dictionaries.
 */
#include "platform/archive/libplistnode.h"

#include <cstdlib>

namespace platform {

namespace {

plist_t firstChild(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
        // An empty container counts as a leaf, so the walk turns back up from it.
        return plist_array_get_size(node) > 0 ? plist_array_get_item(node, 0) : nullptr;
    case PLIST_DICT: {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return nullptr;
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        std::free(key);
        std::free(iter);
        return value;
    }
    default:
        return nullptr;
    }
}

// Removes a childless node from its container; libplist frees it.
bool detach(plist_t parent, plist_t child) {
    if (plist_get_node_type(parent) == PLIST_ARRAY) {
        plist_array_remove_item(parent, plist_array_get_item_index(child));
        return true;
    }
    char* key = nullptr;
    // A dictionary entry is found by the key libplist keeps on the child node; without one, the
    // caller falls back to plist_free.
    plist_dict_get_item_key(child, &key);
    if (!key)
        return false;
    plist_dict_remove_item(parent, key);
    std::free(key);
    return true;
}

} // namespace

void freePlistTree(plist_t root) {
    if (!root)
        return;
    plist_t node = root;
    while (true) {
        if (plist_t child = firstChild(node)) {
            node = child;
            continue;
        }
        if (node == root) {
            plist_free(root);
            return;
        }
        plist_t parent = plist_get_parent(node);
        if (!parent || !detach(parent, node)) {
            plist_free(root);
            return;
        }
        node = parent;
    }
}

} // namespace platform
