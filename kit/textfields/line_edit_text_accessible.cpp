/*
 * Adapts a QLineEdit to Qt's accessible text and editable-text interfaces, so assistive tools can
 * read, select and edit its text by offset. Each call first checks the guarded field pointer and,
 * once the field is gone, answers with zero, -1 or an empty value. Reads and selection changes
 * clamp offsets to the current text length. The three edit calls all end in replaceText, which
 * refuses writes on a disabled or read-only field and leaves the cursor after the new text.
 */
#include "kit/textfields/line_edit_text_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

namespace fluent::textfields::detail {

LineEditTextAccessible::LineEditTextAccessible(QLineEdit* edit) : m_edit(edit) {}

LineEditTextAccessible::~LineEditTextAccessible() = default;

bool LineEditTextAccessible::writable() const {
    return m_edit && m_edit->isEnabled() && !m_edit->isReadOnly();
}

int LineEditTextAccessible::length() const {
    return m_edit ? int(m_edit->text().size()) : 0;
}

void LineEditTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    if (startOffset) *startOffset = -1;
    if (endOffset) *endOffset = -1;
    // A line edit has at most one selection, so any index other than 0 reports none as (-1, -1).
    if (!m_edit || selectionIndex != 0 || !m_edit->hasSelectedText()) return;
    const int start = m_edit->selectionStart();
    if (startOffset) *startOffset = start;
    if (endOffset) *endOffset = start + int(m_edit->selectedText().size());
}

int LineEditTextAccessible::selectionCount() const {
    return m_edit && m_edit->hasSelectedText() ? 1 : 0;
}

void LineEditTextAccessible::addSelection(int startOffset, int endOffset) {
    if (!m_edit) return;
    const int n = length();
    const int s = std::clamp(startOffset, 0, n);
    const int e = std::min(endOffset, n);
    // Example: with 5 characters, addSelection(3, 1) gives s 3 and e 1, an empty selection at 3;
    // addSelection(-2, 99) selects all 5.
    m_edit->setSelection(s, std::max(e, s) - s);
}

void LineEditTextAccessible::removeSelection(int selectionIndex) {
    if (m_edit && selectionIndex == 0) m_edit->deselect();
}

void LineEditTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // Indices other than 0 are ignored, since index 0 is the only selection there is.
    if (selectionIndex == 0) addSelection(startOffset, endOffset);
}

int LineEditTextAccessible::cursorPosition() const {
    return m_edit ? m_edit->cursorPosition() : 0;
}

void LineEditTextAccessible::setCursorPosition(int position) {
    if (m_edit) m_edit->setCursorPosition(std::clamp(position, 0, length()));
}

QString LineEditTextAccessible::text(int startOffset, int endOffset) const {
    if (!m_edit) return QString();
    const int n = length();
    const int s = std::clamp(startOffset, 0, n);
    // A negative end means "to the end": on "hello", text(1, -1) is "ello", while text(3, 1) is
    // empty because e is raised to s.
    const int e = endOffset < 0 ? n : std::max(s, std::min(endOffset, n));
    return m_edit->text().mid(s, e - s);
}

int LineEditTextAccessible::characterCount() const {
    return length();
}

QRect LineEditTextAccessible::characterRect(int offset) const {
    if (!m_edit || offset < 0 || offset > length()) return QRect();
    // QLineEdit has no per-character geometry; probe the cursor positions along a line.
    const int y = std::max(0, m_edit->height() - 16);
    int nearestX = 0;
    int nearestDistance = -1;
    int firstHit = -1;
    int lastHit = -1;
    // Scans every pixel column and keeps the first and last x whose cursor position equals offset,
    // plus the x of the closest position in case none matches.
    for (int x = 0; x < m_edit->width(); ++x) {
        const int p = m_edit->cursorPositionAt(QPoint(x, y));
        const int d = std::abs(p - offset);
        if (nearestDistance < 0 || d < nearestDistance) {
            nearestDistance = d;
            nearestX = x;
        }
        if (p == offset) {
            if (firstHit < 0) firstHit = x;
            lastHit = x;
        }
    }
    const int left = firstHit >= 0 ? firstHit : nearestX;
    const int right = firstHit >= 0 ? lastHit : nearestX;
    const int h = std::max(1, QFontMetrics(m_edit->font()).height());
    // One font height tall, centred on the probe row, at least one pixel wide, then moved to
    // screen coordinates.
    const QRect local(left, std::max(y - h / 2, 0), std::max(right - left + 1, 1), h);
    return QRect(m_edit->mapToGlobal(local.topLeft()), local.size());
}

int LineEditTextAccessible::offsetAtPoint(const QPoint& point) const {
    return m_edit ? m_edit->cursorPositionAt(m_edit->mapFromGlobal(point)) : -1;
}

void LineEditTextAccessible::scrollToSubstring(int startIndex, int endIndex) {
    (void)startIndex;
    // Only the cursor moves, to endIndex; the line edit scrolls its text so the cursor stays
    // visible.
    setCursorPosition(endIndex);
}

QString LineEditTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    (void)offset;
    // Reports the whole text as one run with no attributes.
    if (startOffset) *startOffset = 0;
    if (endOffset) *endOffset = length();
    return QString();
}

void LineEditTextAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void LineEditTextAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void LineEditTextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (!writable()) return;
    QString current = m_edit->text();
    const int n = int(current.size());
    const int s = std::clamp(startOffset, 0, n);
    const int e = std::min(endOffset, n);
    // An end below the start replaces nothing, so the call inserts at s; on "abc", replaceText(1,
    // 10, "X") gives "aX" with the cursor at 2.
    current.replace(s, std::max(s, e) - s, text);
    m_edit->setText(current);
    // m_edit is checked again because the signals that setText emits may have destroyed the field.
    if (m_edit) m_edit->setCursorPosition(s + int(text.size()));
}

}  // namespace fluent::textfields::detail
