#pragma once

// The text and editable-text parts that accessibles of kit line edits share
// (number box, auto-suggest box): offsets in UTF-16 code units, clamped to the
// text, never rejected; writes refused on a disabled or read-only field.

#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QPointer>

class QLineEdit;

namespace fluent::textfields::detail {

class LineEditTextAccessible : public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit LineEditTextAccessible(QLineEdit* edit);
    ~LineEditTextAccessible() override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    bool writable() const;
    int length() const;

private:
    QPointer<QLineEdit> m_edit;
};

}  // namespace fluent::textfields::detail
