#include "app/window/link_label.h"

#include <QFocusEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace tovask::ui {

LinkLabel::LinkLabel(const QString& html, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setText(html);
    // LinksAccessibleByKeyboard is what makes Qt's label a Tab stop.
    setTextInteractionFlags(Qt::TextBrowserInteraction);
}

bool LinkLabel::showsLink(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) return true;
        }
    }
    return false;
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
    // Qt brings the focus with no link marked, and Enter would open nothing
    // before a second Tab marked one. A selection left by the mouse would make
    // Qt's search start from it rather than from the label's edge.
    setSelection(0, 0);
    if (showsLink(text())) QLabel::focusNextPrevChild(reason == Qt::TabFocusReason);
}

bool LinkLabel::focusNextPrevChild(bool next) {
    const int from = selectionStart();
    if (!QLabel::focusNextPrevChild(next)) return false;
    if (!hasFocus()) return true;  // no further link: Qt passed the focus on
    const int to = selectionStart();
    if (from < 0 || (next ? to > from : to < from)) return true;
    // Qt's backward search from a link at the very start of the text finds that
    // link again, and would hold the focus against every Shift+Tab.
    return QFrame::focusNextPrevChild(next);
}

}  // namespace tovask::ui
