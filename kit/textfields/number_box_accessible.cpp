#include "kit/textfields/number_box_accessible.h"

#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/textfields/number_box.h"

namespace fluent::textfields::detail {

namespace {

class NumberBoxAccessible : public accessibility::detail::ValueAccessibleAdapter,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit NumberBoxAccessible(NumberBox* box) : ValueAccessibleAdapter(box, QAccessible::SpinBox), m_box(box) {}

    // QAccessibleInterface
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = ValueAccessibleAdapter::text(kind);
            if (name.isEmpty() && m_box) return m_box->header();
            return name;
        }
        if (kind == QAccessible::Value) return valueText();
        return ValueAccessibleAdapter::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value && usable()) {
            m_box->setText(text);
            return;
        }
        QAccessibleObject::setText(kind, text);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return ValueAccessibleAdapter::interface_cast(type);
    }

    // Value adapter
    bool isReadOnly() const override { return !m_box || m_box->isReadOnly(); }
    bool isInvalid() const override { return !m_box || !std::isfinite(m_box->value()); }
    bool canIncrease() const override {
        if (!usable()) return false;
        const double v = m_box->value();
        return m_box->wraps() || !std::isfinite(v) || !std::isfinite(m_box->maximum()) || m_box->maximum() > v;
    }
    bool canDecrease() const override {
        if (!usable()) return false;
        const double v = m_box->value();
        return m_box->wraps() || !std::isfinite(v) || !std::isfinite(m_box->minimum()) || v > m_box->minimum();
    }
    void step(int steps) override {
        if (!usable()) return;
        if (m_box->wraps()) {
            m_box->stepBy(steps * m_box->smallChange());
            return;
        }
        double base = m_box->value();
        if (!std::isfinite(base)) {
            const double lo = m_box->minimum();
            const double hi = m_box->maximum();
            if (lo <= 0 && 0 <= hi)
                base = 0;
            else if (lo > 0)
                base = lo;
            else
                base = hi;
        }
        m_box->setValue(base + steps * m_box->smallChange());
    }
    QString valueText() const override {
        if (m_box && std::isfinite(m_box->value())) return m_box->text();
        return QCoreApplication::translate("NumberBoxAccessibility", "Invalid value");
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override {
        if (m_box && std::isfinite(m_box->value())) return QVariant(m_box->value());
        return QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        if (!usable()) return;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && std::isfinite(v)) m_box->setValue(v);
    }
    QVariant maximumValue() const override {
        if (m_box && std::isfinite(m_box->maximum())) return QVariant(m_box->maximum());
        return QVariant();
    }
    QVariant minimumValue() const override {
        if (m_box && std::isfinite(m_box->minimum())) return QVariant(m_box->minimum());
        return QVariant();
    }
    QVariant minimumStepSize() const override { return m_box ? QVariant(m_box->smallChange()) : QVariant(); }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        if (startOffset) *startOffset = -1;
        if (endOffset) *endOffset = -1;
        if (!m_box || selectionIndex != 0 || !m_box->hasSelectedText()) return;
        const int start = m_box->selectionStart();
        if (startOffset) *startOffset = start;
        if (endOffset) *endOffset = start + int(m_box->selectedText().size());
    }
    int selectionCount() const override { return m_box && m_box->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        if (!m_box) return;
        const int n = length();
        const int s = std::clamp(startOffset, 0, n);
        const int e = std::min(endOffset, n);
        m_box->setSelection(s, std::max(e, s) - s);
    }
    void removeSelection(int selectionIndex) override {
        if (m_box && selectionIndex == 0) m_box->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) addSelection(startOffset, endOffset);
    }
    int cursorPosition() const override { return m_box ? m_box->cursorPosition() : 0; }
    void setCursorPosition(int position) override {
        if (m_box) m_box->setCursorPosition(std::clamp(position, 0, length()));
    }
    QString text(int startOffset, int endOffset) const override {
        if (!m_box) return QString();
        const int n = length();
        const int s = std::clamp(startOffset, 0, n);
        const int e = endOffset < 0 ? n : std::min(std::max(s, endOffset), n);
        return m_box->text().mid(s, e - s);
    }
    int characterCount() const override { return length(); }
    QRect characterRect(int offset) const override {
        if (!m_box || offset < 0 || offset > length()) return QRect();
        const int y = std::max(0, m_box->height() - 16);
        int nearestX = 0;
        int nearestDistance = -1;
        int firstHit = -1;
        int lastHit = -1;
        for (int x = 0; x < m_box->width(); ++x) {
            const int p = m_box->cursorPositionAt(QPoint(x, y));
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
        const int h = std::max(1, QFontMetrics(m_box->font()).height());
        const QRect local(left, std::max(y - h / 2, 0), std::max(right - left + 1, 1), h);
        return QRect(m_box->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return m_box ? m_box->cursorPositionAt(m_box->mapFromGlobal(point)) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        (void)startIndex;
        setCursorPosition(endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        (void)offset;
        if (startOffset) *startOffset = 0;
        if (endOffset) *endOffset = length();
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (!usable()) return;
        QString current = m_box->text();
        const int n = int(current.size());
        const int s = std::clamp(startOffset, 0, n);
        const int e = std::min(endOffset, n);
        current.replace(s, std::max(s, e) - s, text);
        m_box->setText(current);
        if (m_box) m_box->setCursorPosition(s + int(text.size()));
    }

private:
    bool usable() const { return m_box && m_box->isEnabled() && !m_box->isReadOnly(); }
    int length() const { return m_box ? int(m_box->text().size()) : 0; }

    QPointer<NumberBox> m_box;
};

QAccessibleInterface* numberBoxAccessibleFactory(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<NumberBox*>(object)) return new NumberBoxAccessible(box);
    return nullptr;
}

}  // namespace

void installNumberBoxAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&numberBoxAccessibleFactory>();
}

}  // namespace fluent::textfields::detail
