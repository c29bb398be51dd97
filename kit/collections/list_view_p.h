/*
 * Holds every piece of ListView state in one plain class so the public header needs only a forward
 * declaration. Defaults give single selection, body font, visible border and background, no header
 * or footer, and no pressed row.
 */
#pragma once

// The private state of fluent::collections::ListView.

#include <QPointer>
#include <QString>

#include "kit/collections/drag_reorder.h"
#include "kit/collections/list_view.h"
#include "kit/collections/selection_indicator.h"
#include "kit/core/keyboard_focus.h"

namespace fluent::scrolling {
class OverscrollController;
}

namespace fluent::collections {

class ListViewPrivate {
public:
    SelectionMode m_selectionMode = SelectionMode::Single;
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    bool m_borderVisible = true;
    bool m_backgroundVisible = true;
    QString m_headerText;
    QString m_footerText;
    QString m_placeholderText;
    // QPointer turns null by itself if the widget is deleted elsewhere, so the list never keeps a
    // dangling edge widget.
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    // Each flag pairs with the header or footer slot above and is passed with it to
    // replaceEdgeWidget and applyEdgeText.
    bool m_headerLabelOwned = false;
    bool m_footerLabelOwned = false;
    fluent::scrolling::ScrollBar* m_vBar = nullptr;
    fluent::scrolling::ScrollBar* m_hBar = nullptr;
    fluent::scrolling::OverscrollController* m_overscroll = nullptr;
    bool m_viewportHovered = false;
    bool m_canReorderItems = false;
    KeyboardFocusCue m_focusCue;
    bool m_currentRowFocusRing = true;
    // -1 means no row; both are read back through the ForTesting accessors.
    int m_pressedRow = -1;
    int m_pressedHighlightRow = -1;
    // visualRect() shifts rows by their reorder offsets while the base class paints.
    bool m_paintingWithOffsets = false;
    bool m_sectionEnabled = false;
    // Kept so disconnectModelSignals can cut exactly the five model connections, no more and no
    // fewer.
    QMetaObject::Connection m_modelConnections[5];
    detail::SelectionIndicator* m_indicator = nullptr;
    detail::DragReorder* m_reorder = nullptr;
};

}  // namespace fluent::collections
