#include "app/window/link_label.h"

#include <QFocusEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace tovask::ui {

namespace {

struct LinkSpan {
    int start;
    int length;
};

// The links of the rich text in their order, a link drawn in several formats
// as one. Qt's label lays its text out from the same HTML, so the positions
// are its own.
QList<LinkSpan> linkSpans(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    QList<LinkSpan> spans;
    QString lastHref;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty()) {
                lastHref.clear();
                continue;
            }
            const bool continues = !spans.isEmpty() && format.anchorHref() == lastHref &&
                                   spans.last().start + spans.last().length == fragment.position();
            if (continues)
                spans.last().length += fragment.length();
            else
                spans.append({fragment.position(), fragment.length()});
            lastHref = format.anchorHref();
        }
        lastHref.clear();
    }
    return spans;
}

}  // namespace

LinkLabel::LinkLabel(const QString& html, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setText(html);
    // LinksAccessibleByKeyboard is what makes Qt's label a Tab stop.
    setTextInteractionFlags(Qt::TextBrowserInteraction);
}

bool LinkLabel::showsLink(const QString& html) {
    return !linkSpans(html).isEmpty();
}

// Qt brings the focus with no link marked, so Enter would open nothing before
// a second Tab; and its own search for the link before a link at the very
// start of the text finds that link again, which would hold the focus against
// every Shift+Tab. The label marks its links itself.
void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
    const QList<LinkSpan> spans = linkSpans(text());
    if (spans.isEmpty()) return;
    const LinkSpan& span = reason == Qt::TabFocusReason ? spans.first() : spans.last();
    setSelection(span.start, span.length);
}

bool LinkLabel::focusNextPrevChild(bool next) {
    const int at = selectionStart();
    if (at >= 0) {
        const QList<LinkSpan> spans = linkSpans(text());
        const LinkSpan* step = nullptr;
        for (const LinkSpan& span : spans) {
            if (next && span.start > at) {
                step = &span;
                break;
            }
            if (!next && span.start < at) step = &span;
        }
        if (step) {
            setSelection(step->start, step->length);
            return true;
        }
    }
    // No further link this way: the focus leaves, as it leaves a button.
    return QFrame::focusNextPrevChild(next);
}

}  // namespace tovask::ui
