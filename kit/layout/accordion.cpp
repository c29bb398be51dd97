/*
 * Stacks Expander widgets in a vertical layout and, in Single mode, keeps at most one of them
 * open. Each record in m_items holds the expander's adoption record and a connection to its
 * expandedChanged signal. m_items and the layout are kept in the same order, so a list index is
 * also a layout position. When an item opens, enforceSingleExpansion closes the rest. Key presses
 * on each header button are filtered to move focus between headers, and many steps re-check a
 * QPointer after emitting because slots may delete the accordion.
 */
#include "kit/layout/accordion.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "kit/basicinput/button.h"
#include "kit/layout/expander.h"

namespace fluent::layout {

namespace {

// The cast is unchecked. It relies on each record coming from insertItem, which takes only
// Expander pointers.
Expander* expanderOf(const QPointer<QWidget>& widget) {
    return static_cast<Expander*>(widget.data());
}

}  // namespace

// SetMinimumSize holds the accordion at least at its contents' minimum size, and the Fixed
// vertical policy keeps its height at the hint as expanders grow and shrink.
Accordion::Accordion(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {
    setObjectName(QStringLiteral("fluentAccordion"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacingTokens().spacing8);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
}

Accordion::~Accordion() {
    // Items are detached from the back so the remaining indices stay valid. detach drops the
    // destroyed and expanded connections first, so later teardown of the children does not call
    // back into the accordion.
    for (int i = count() - 1; i >= 0; --i) {
        Item item = detach(i);
        if (item.adopted.widget) releaseAdoptedWidget(item.adopted, OwnedRelease::KeepAsChild);
    }
}

void Accordion::setExpansionMode(ExpansionMode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    // With several items open, a null keep makes the first open item the one kept, and the others
    // are closed.
    if (mode == ExpansionMode::Single) enforceSingleExpansion(nullptr);
    emit expansionModeChanged(mode);
}

Expander* Accordion::item(int index) const {
    return index >= 0 && index < count() ? expanderOf(m_items[index].adopted.widget) : nullptr;
}

// Compares against the stored identity rather than the guarded pointer. A null argument never
// matches and yields -1.
int Accordion::indexOf(const Expander* item) const {
    for (int i = 0; i < count(); ++i)
        if (item && m_items[i].adopted.identity == item) return i;
    return -1;
}

bool Accordion::addItem(Expander* item, WidgetOwnership ownership) {
    return insertItem(count(), item, ownership);
}

bool Accordion::insertItem(int index, Expander* expander, WidgetOwnership ownership) {
    if (!expander || index < 0 || index > count() || indexOf(expander) >= 0) return false;
    // Refuses the accordion itself or any of its ancestors, since adopting such a widget would
    // make a parent cycle.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w == expander) return false;
    Item item;
    item.adopted = adoptWidget(expander, ownership, this, [this](const QObject* id) { onItemDestroyed(id); });
    // The index is looked up when the signal fires, not captured, because inserts and removals
    // shift positions. Closing siblings may destroy the accordion, hence the guard before
    // emitting.
    item.expandedConnection = connect(expander, &Expander::expandedChanged, this, [this, expander](bool open) {
        QPointer<Accordion> alive(this);
        if (open) enforceSingleExpansion(expander);
        if (!alive) return;
        const int at = indexOf(expander);
        if (at >= 0) emit itemExpansionChanged(at, open);
    });
    m_items.insert(index, item);
    // Inserting into the layout at the same index keeps the layout order equal to m_items.
    m_layout->insertWidget(index, expander);
    // Routes header key presses to eventFilter for Home, End, Up and Down.
    expander->headerButton()->installEventFilter(this);
    expander->show();
    updateGeometry();
    QPointer<Accordion> alive(this);
    // An item that arrives open wins, so the existing open items are closed.
    if (expander->isExpanded()) enforceSingleExpansion(expander);
    if (!alive) return true;
    emit itemAdded(index, expander);
    if (alive) emit countChanged(count());
    return true;
}

Accordion::Item Accordion::detach(int index) {
    Item item = m_items.takeAt(index);
    QObject::disconnect(item.expandedConnection);
    QObject::disconnect(item.adopted.destroyedConnection);
    if (Expander* expander = expanderOf(item.adopted.widget)) {
        expander->headerButton()->removeEventFilter(this);
        m_layout->removeWidget(expander);
        expander->hide();
    }
    updateGeometry();
    return item;
}

bool Accordion::removeItem(int index) {
    if (index < 0 || index >= count()) return false;
    Item item = detach(index);
    Expander* expander = expanderOf(item.adopted.widget);
    // The pointer is read before release, so itemRemoved carries what sat at this index.
    releaseAdoptedWidget(item.adopted, OwnedRelease::Delete);
    QPointer<Accordion> alive(this);
    emit itemRemoved(index, expander);
    if (alive) emit countChanged(count());
    return true;
}

Expander* Accordion::takeItem(int index) {
    if (index < 0 || index >= count()) return nullptr;
    Item item = detach(index);
    Expander* expander = expanderOf(item.adopted.widget);
    // Clearing the parent hands the hidden widget over to the caller.
    if (expander) expander->setParent(nullptr);
    QPointer<Accordion> alive(this);
    emit itemRemoved(index, expander);
    if (alive) emit countChanged(count());
    return expander;
}

// Runs after an adopted expander is destroyed. Since the widget is gone, only the record and its
// expanded connection are dropped, and itemRemoved reports null.
void Accordion::onItemDestroyed(const QObject* identity) {
    for (int i = 0; i < count(); ++i) {
        if (m_items[i].adopted.identity != identity) continue;
        QObject::disconnect(m_items[i].expandedConnection);
        m_items.removeAt(i);
        updateGeometry();
        QPointer<Accordion> alive(this);
        emit itemRemoved(i, nullptr);
        if (alive) emit countChanged(count());
        return;
    }
}

void Accordion::enforceSingleExpansion(Expander* keep) {
    // m_enforcing stops re-entry, because closing a sibling emits signals that may lead back here
    // before the loop ends.
    if (m_enforcing || m_mode == ExpansionMode::Multiple) return;
    if (!keep) {
        for (const Item& item : m_items) {
            Expander* e = expanderOf(item.adopted.widget);
            if (e && e->isExpanded()) {
                keep = e;
                break;
            }
        }
    }
    m_enforcing = true;
    QPointer<Accordion> alive(this);
    // Iterates a copy because setExpanded(false) emits signals whose slots may add or remove
    // items. For example, if A and C are open and keep is null, keep becomes A and only C is
    // closed.
    const QList<Item> snapshot = m_items;
    for (const Item& item : snapshot) {
        Expander* e = expanderOf(item.adopted.widget);
        if (e && e != keep && e->isExpanded()) e->setExpanded(false);
        // If a slot destroyed the accordion, members must not be touched, so it returns at once.
        if (!alive) return;
    }
    m_enforcing = false;
}

bool Accordion::focusable(int index) const {
    const Expander* e = item(index);
    return e && e->isVisible() && e->isEnabled() && e->headerButton()->isEnabled();
}

bool Accordion::focusItem(int index) {
    if (index < 0 || !focusable(index)) return false;
    item(index)->headerButton()->setFocus(Qt::ShortcutFocusReason);
    return true;
}

// Returns the first focusable index walking inward from edge, or -1 when none is focusable. An
// edge at or past the last index walks backwards, and anything else walks forwards: with 4 items
// and edge 3 it tries 3, 2, 1, 0.
int Accordion::searchFromEdge(int edge) const {
    const int n = count();
    if (n == 0) return -1;
    int index = std::clamp(edge, 0, n - 1);
    const int direction = edge >= n - 1 ? -1 : 1;
    for (int steps = 0; steps < n && index >= 0 && index < n; ++steps, index += direction)
        if (focusable(index)) return index;
    return -1;
}

int Accordion::step(int from, int direction) const {
    const int n = count();
    if (n < 2) return -1;
    int index = from;
    for (int tries = 0; tries < n - 1; ++tries) {
        // Wraps at both ends: with n = 3, from 0 in direction -1 gives (3 - 1 + 0) % 3 = 2. With
        // at most n - 1 tries, the starting item is never returned.
        index = (n + direction + index) % n;
        if (focusable(index)) return index;
    }
    return -1;
}

bool Accordion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        int at = -1;
        // Finds the row whose header button received the key.
        for (int i = 0; i < count(); ++i) {
            const Expander* e = item(i);
            if (e && e->headerButton() == watched) at = i;
        }
        if (at >= 0) {
            int target = -1;
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Home:
                    target = searchFromEdge(0);
                    break;
                case Qt::Key_End:
                    target = searchFromEdge(count() - 1);
                    break;
                case Qt::Key_Up:
                    target = step(at, -1);
                    break;
                case Qt::Key_Down:
                    target = step(at, 1);
                    break;
                default:
                    break;
            }
            // When no target can take focus, the key goes on to the base filter and the header
            // handles it normally.
            if (focusItem(target)) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize Accordion::sizeHint() const {
    // With the SetMinimumSize constraint, the hints follow the stacked expanders' current heights.
    return layout() ? layout()->sizeHint() : QWidget::sizeHint();
}

QSize Accordion::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QWidget::minimumSizeHint();
}

void Accordion::onThemeChanged() {
    // Spacing comes from theme tokens, so it is read again on a theme change.
    m_layout->setSpacing(spacingTokens().spacing8);
    updateGeometry();
    update();
}

}  // namespace fluent::layout
