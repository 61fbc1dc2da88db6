#pragma once

#include <string>

#include "node/Node.h"

namespace eng::ui {

// The first node of that name below `root` (not `root` itself): depth first, children in
// child-list order. Null when there is none, or when `root` is null.
inline Node* seekByName(const Node* root, const std::string& name) {
    return root ? root->findDescendantByName(name) : nullptr;
}

// The same, as a T (a widget kind); null when absent or of another kind.
template <class T>
T* seekByName(const Node* root, const std::string& name) {
    return dynamic_cast<T*>(seekByName(root, name));
}

// A safe down-cast: null for null or for a node of another kind.
template <class T>
T* widgetCast(Node* node) {
    return dynamic_cast<T*>(node);
}

}  // namespace eng::ui
