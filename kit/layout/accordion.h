#pragma once

// Expanders stacked vertically. In Single mode at most one is open; the arrow
// keys, Home and End move the focus between the items' headers.

#include <QList>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QVBoxLayout;

namespace fluent::layout {

class Expander;

class Accordion : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(ExpansionMode expansionMode READ expansionMode WRITE setExpansionMode NOTIFY expansionModeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum class ExpansionMode { Single = 0, Multiple = 1 };
    Q_ENUM(ExpansionMode)

    explicit Accordion(QWidget* parent = nullptr);
    ~Accordion() override;

    ExpansionMode expansionMode() const { return m_mode; }
    void setExpansionMode(ExpansionMode mode);

    int count() const { return static_cast<int>(m_items.size()); }
    Expander* item(int index) const;
    int indexOf(const Expander* item) const;

    // Appends or inserts (index 0..count) an expander. Refused (false) for
    // none, an index out of range, an expander already held, or the accordion's
    // own ancestors. An item that arrives open in Single mode closes the others.
    bool addItem(Expander* item, WidgetOwnership ownership = WidgetOwnership::Owned);
    bool insertItem(int index, Expander* item, WidgetOwnership ownership = WidgetOwnership::Owned);
    // Lets the item go by its ownership (an Owned one is deleted).
    bool removeItem(int index);
    // Hands the item back to the caller, detached; null when out of range.
    Expander* takeItem(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void expansionModeChanged(fluent::layout::Accordion::ExpansionMode mode);
    void countChanged(int count);
    void itemAdded(int index, fluent::layout::Expander* item);
    void itemRemoved(int index, fluent::layout::Expander* item);
    void itemExpansionChanged(int index, bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        AdoptedWidget adopted;
        QMetaObject::Connection expandedConnection;
    };

    void enforceSingleExpansion(Expander* keep);
    bool focusable(int index) const;
    bool focusItem(int index);
    int searchFromEdge(int edge) const;
    int step(int from, int direction) const;
    // Unhooks the record at index and takes it out of the list and the layout.
    Item detach(int index);
    void onItemDestroyed(const QObject* identity);

    QVBoxLayout* m_layout = nullptr;
    QList<Item> m_items;
    ExpansionMode m_mode = ExpansionMode::Single;
    bool m_enforcing = false;
};

}  // namespace fluent::layout
