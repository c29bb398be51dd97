/*
 * Implements the move operations of Anchors and the lazy creation of a widget's anchors.
 */
#include "kit/core/qml_plus.h"

#include <utility>

namespace fluent {

Anchors::Anchors(Anchors&& other) noexcept {
    *this = std::move(other);
}

// A move copies every field, then resets the source's six lines; fill and fillMargins stay on the
// source.
Anchors& Anchors::operator=(Anchors&& other) noexcept {
    if (this != &other) {
        *this = static_cast<const Anchors&>(other);
        other.left = other.right = other.top = other.bottom = AnchorLine();
        other.horizontalCenter = other.verticalCenter = AnchorLine();
    }
    return *this;
}

QMLPlus::QMLPlus() = default;

QMLPlus::~QMLPlus() = default;

Anchors& QMLPlus::anchors() {
    // The allocation happens on the first call, so hasAnchors turns true even if nothing is ever
    // set.
    if (!m_anchors) m_anchors = std::make_unique<Anchors>();
    return *m_anchors;
}

}  // namespace fluent
