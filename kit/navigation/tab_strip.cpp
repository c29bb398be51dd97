/*
 * Lays out, paints and handles input for a horizontal strip of tabs in a 40 px band. Setters only
 * call markDirty; relayout runs lazily through ensureLayout and turns preferred widths, width
 * mode, overflow and layout direction into m_entries and m_shownIndexes. syncTabWidgets then
 * places a child label and close button over each shown tab, plus the add and scroll buttons. A
 * hidden QScrollBar holds the first visible tab index, so scroll buttons, the wheel and keyboard
 * moves all go through setValue. Clicks and keys never edit the tab list here; they emit
 * selection, close, add and move requests.
 */
#include "kit/navigation/tab_strip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/typography.h"
#include "kit/navigation/header_strip.h"
#include "kit/textfields/label.h"

namespace fluent::navigation {

namespace {

constexpr int kBandHeight = 40;
constexpr int kSlotHeight = 32;
constexpr int kButtonWidth = 40;
const QChar kAddGlyph(0xE710);
const QChar kCloseGlyph(0xE711);
const QChar kBackwardGlyph(0xE973);
const QChar kForwardGlyph(0xE974);
const QChar kDocumentGlyph(0xE8A5);

using Kind = TabStripPartKind;

}  // namespace

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_iconFontFamily(QString::fromLatin1(kIconFontFamily)) {
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_indicatorAnimation = new QPropertyAnimation(this, "animatedIndicatorRect", this);
    m_addButton = createStripButton(QString(kAddGlyph));
    m_scrollBackwardButton = createStripButton(QString(kBackwardGlyph));
    m_scrollForwardButton = createStripButton(QString(kForwardGlyph));
    setObjectName(QStringLiteral("TabViewTabStrip"));
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setFont(tabFont());
    m_addButton->setAccessibleName(tr("Add tab"));
    m_scrollBackwardButton->setAccessibleName(tr("Scroll tabs backward"));
    m_scrollForwardButton->setAccessibleName(tr("Scroll tabs forward"));
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    // The scroll bar is never shown; with steps of 1 its value is simply the index of the first
    // visible tab, and its range is set by relayout.
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    // relayout sets the value itself while m_syncingScrollBar is raised, so only outside changes
    // mark the layout dirty again.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_firstVisibleIndex = value;
        if (!m_syncingScrollBar) markDirty();
    });
    // Each strip button goes through activatePart, which re-checks isPartInteractive, so a click
    // on a scroll button that cannot move that way does nothing.
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { activatePart({Kind::AddButton, -1}); });
    connect(m_scrollBackwardButton, &QAbstractButton::clicked, this, [this] {
        activatePart({Kind::ScrollBackwardButton, -1});
    });
    connect(m_scrollForwardButton, &QAbstractButton::clicked, this, [this] {
        activatePart({Kind::ScrollForwardButton, -1});
    });
}

TabStrip::~TabStrip() = default;

// The buttons take no focus so keyboard focus stays on the strip, and start hidden until
// syncTabWidgets gives them a non-empty rect.
basicinput::Button* TabStrip::createStripButton(const QString& glyph) {
    auto* button = new basicinput::Button(this);
    button->setFluentStyle(basicinput::Button::Subtle);
    button->setFluentSize(basicinput::Button::Small);
    button->setFluentLayout(basicinput::Button::IconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconGlyph(glyph, 16, m_iconFontFamily);
    button->hide();
    return button;
}

QFont TabStrip::tabFont() const {
    return typographyFont(typography(m_tabFontRole));
}

// Only flags the layout; the next ensureLayout (from painting, hit testing or a rect query)
// recomputes it once, however many setters ran before.
void TabStrip::markDirty() {
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void TabStrip::setTabs(const QList<TabItem>& tabs) {
    m_tabs = tabs;
    // Tab indexes may no longer mean the same tabs, so any drag and its offset animation are
    // dropped.
    cancelDrag();
    if (m_dragOffsetAnimation) {
        m_dragOffsetAnimation->stop();
        m_dragOffsetAnimation->deleteLater();
    }
    m_dragOffsets.clear();
    m_dragSourceIndex = -1;
    // Reveal animations and progress for indexes past the new count are stopped and removed;
    // in-range entries stay keyed by index.
    for (auto it = m_compactRevealAnimations.begin(); it != m_compactRevealAnimations.end();) {
        if (it.key() >= 0 && it.key() < tabCount()) {
            ++it;
            continue;
        }
        if (QVariantAnimation* animation = it.value()) {
            animation->stop();
            animation->deleteLater();
        }
        m_compactReveal.remove(it.key());
        it = m_compactRevealAnimations.erase(it);
    }
    // The selection survives only if that index is still an enabled tab; otherwise it falls to the
    // first enabled tab, or -1 when there is none.
    if (!isEnabledTab(m_selectedIndex)) m_selectedIndex = firstEnabledTab();
    // With an empty list the first visible index becomes 0.
    if (m_firstVisibleIndex >= tabCount()) m_firstVisibleIndex = std::max(tabCount() - 1, 0);
    m_hoveredPart = m_pressedPart = TabStripPart{};
    // Focus falls back to the selected tab, or to nothing when no tab is selected.
    if (!isPartInteractive(m_focusedPart))
        m_focusedPart = m_selectedIndex >= 0 ? TabStripPart{Kind::Tab, m_selectedIndex} : TabStripPart{};
    markDirty();
}

void TabStrip::setSelectedIndex(int index) {
    // A disabled or out-of-range index clears the selection rather than being ignored.
    if (!isEnabledTab(index)) index = -1;
    if (index == m_selectedIndex) return;
    // The layout must be current before the change so the old indicator rect comes from the old
    // entries; a second layout after the change gives the new one.
    ensureLayout();
    const QRect oldRect = restingIndicatorRect(m_selectedIndex);
    const int old = m_selectedIndex;
    m_selectedIndex = index;
    // Focus follows the selection when nothing had focus or the focused part belonged to the
    // previously selected index.
    if (m_focusedPart.kind == Kind::None || m_focusedPart.index == old)
        m_focusedPart = index >= 0 ? TabStripPart{Kind::Tab, index} : TabStripPart{};
    if (index >= 0) ensureFocusedTabShown();
    markDirty();
    ensureLayout();
    const QRect newRect = restingIndicatorRect(index);
    m_indicatorAnimation->stop();
    // A hidden strip, or a null rect at either end (no selection, or the tab has no layout entry),
    // makes the indicator jump instead of sliding.
    if (!isVisible() || oldRect.isNull() || newRect.isNull()) {
        setAnimatedIndicatorRect(newRect);
        return;
    }
    m_indicatorAnimation->setStartValue(oldRect);
    m_indicatorAnimation->setEndValue(newRect);
    startAnimation(m_indicatorAnimation, motionTokens().fastDuration, true);
}

void TabStrip::setWidthMode(WidthMode mode) {
    if (mode == m_widthMode) return;
    m_widthMode = mode;
    markDirty();
}

void TabStrip::setCloseMode(CloseMode mode) {
    if (mode == m_closeMode) return;
    m_closeMode = mode;
    markDirty();
}

void TabStrip::setTabsClosable(bool closable) {
    if (closable == m_tabsClosable) return;
    m_tabsClosable = closable;
    markDirty();
}

void TabStrip::setAddTabButtonVisible(bool visible) {
    if (visible == m_addTabButtonVisible) return;
    m_addTabButtonVisible = visible;
    markDirty();
}

void TabStrip::setTabReorderEnabled(bool enabled) {
    if (enabled == m_reorderEnabled) return;
    m_reorderEnabled = enabled;
    // Reordering changes no geometry, so a repaint is enough.
    update();
}

void TabStrip::setTabFontRole(Typography::FontRole role) {
    if (role == m_tabFontRole) return;
    m_tabFontRole = role;
    setFont(tabFont());
    markDirty();
}

void TabStrip::setIconFontFamily(const QString& family) {
    const QString normalized = detail::normalizedIconFamily(family);
    // Families are compared after normalizing, so two spellings of the same family do not trigger
    // a relayout.
    if (normalized == m_iconFontFamily) return;
    m_iconFontFamily = normalized;
    markDirty();
}

// Setter behind the animatedIndicatorRect property that m_indicatorAnimation drives; relayout also
// calls it to park the indicator when no animation runs.
void TabStrip::setAnimatedIndicatorRect(const QRect& rect) {
    if (rect == m_animatedIndicatorRect) return;
    m_animatedIndicatorRect = rect;
    update();
}

bool TabStrip::isEnabledTab(int tab) const {
    return tab >= 0 && tab < tabCount() && m_tabs[tab].enabled;
}

bool TabStrip::closableNow(int tab) const {
    // A tab can close only when it is enabled, its own flag allows it and the strip-wide switch is
    // on.
    return isEnabledTab(tab) && m_tabs[tab].closable && m_tabsClosable;
}

bool TabStrip::isCloseButtonShown(int tab) const {
    if (!closableNow(tab)) return false;
    // Always shows the button on every closable tab, Auto on the selected one; in any mode a
    // hovered tab (or its hovered button) or the keyboard-focused tab shows it too.
    if (m_closeMode == CloseMode::Always) return true;
    if (m_closeMode == CloseMode::Auto && tab == m_selectedIndex) return true;
    if ((m_hoveredPart.kind == Kind::Tab || m_hoveredPart.kind == Kind::CloseButton) && m_hoveredPart.index == tab)
        return true;
    return hasFocus() && m_focusedPart == TabStripPart{Kind::Tab, tab};
}

int TabStrip::preferredWidth(int tab, const QFontMetrics& metrics) const {
    const TabItem& item = m_tabs[tab];
    const bool compact = m_widthMode == WidthMode::Compact;
    // Non-selected compact tabs are 48 px, widening by up to 32 px as their close button is
    // revealed: at progress 0.5 that is 48 + 16 = 64.
    if (compact && tab != m_selectedIndex)
        return closableNow(tab) ? 48 + static_cast<int>(std::round(32 * compactRevealProgress(tab))) : 48;
    // Otherwise the base is 56 px with an icon or in compact mode, else 24 px; text adds its width
    // plus 2 and a close button adds 32. A 60 px label with no icon and a close button gives 24 +
    // 62 + 32 = 118, inside the 48 to 220 clamp.
    int width = !item.iconGlyph.isEmpty() || compact ? 56 : 24;
    if (!item.text.isEmpty())
        width += std::max(metrics.boundingRect(item.text).width(), metrics.horizontalAdvance(item.text)) + 2;
    if (closableNow(tab)) width += 32;
    return std::clamp(width, 48, 220);
}

void TabStrip::ensureLayout() {
    if (m_layoutDirty) relayout();
}

void TabStrip::relayout() {
    const QRect c = contentsRect();
    // The band is the top 40 px of the contents; the 32 px slots sit centred in it, 4 px below its
    // top.
    const QRect band(c.left(), c.top(), c.width(), kBandHeight);
    const int addReserve = m_addTabButtonVisible ? kButtonWidth : 0;
    m_entries.clear();
    m_shownIndexes.clear();
    m_addButtonRect = m_scrollBackwardRect = m_scrollForwardRect = QRect();
    const QFontMetrics metrics(tabFont());
    const int count = tabCount();
    QList<int> widths;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        widths.append(preferredWidth(i, metrics));
        total += widths.last();
    }
    // Overflow is decided on preferred widths; when it happens both scroll buttons take another 80
    // px. With a 400 px band and the add button shown, 360 px remain, and a 500 px total leaves
    // 280 px for tabs.
    int available = std::max(band.width() - addReserve, 0);
    const bool overflow = total > available && count > 0;
    if (overflow) available = std::max(available - 2 * kButtonWidth, 0);

    m_syncingScrollBar = true;
    // While overflowing, the first visible index can be any tab; otherwise the range collapses to
    // 0.
    m_scrollBar->setRange(0, overflow ? count - 1 : 0);
    m_scrollBar->setValue(std::max(std::min(m_firstVisibleIndex, m_scrollBar->maximum()), 0));
    m_firstVisibleIndex = m_scrollBar->value();
    m_syncingScrollBar = false;

    const int top = band.top() + (band.height() - kSlotHeight) / 2;
    int x = band.left();
    if (!overflow) {
        m_shownIndexes.reserve(count);
        for (int i = 0; i < count; ++i) m_shownIndexes.append(i);
        m_firstVisibleIndex = 0;
        if (m_scrollBar->value() != 0) {
            m_syncingScrollBar = true;
            m_scrollBar->setValue(0);
            m_syncingScrollBar = false;
        }
    } else {
        // Tabs are taken from the first visible one while they fit; the first is always taken,
        // even if it alone is wider than the room.
        int sum = 0;
        for (int i = std::clamp(m_firstVisibleIndex, 0, count - 1); i < count; ++i) {
            if (!m_shownIndexes.isEmpty() && sum + widths[i] > available) break;
            m_shownIndexes.append(i);
            sum += widths[i];
        }
        m_scrollBackwardRect = QRect(band.left(), top, kButtonWidth, kSlotHeight);
        x += kButtonWidth;
    }

    QList<int> slotWidths;
    for (int i : std::as_const(m_shownIndexes)) {
        // Equal mode gives every shown slot the same share, clamped to 48 to 220: 280 px over 3
        // tabs is 93 px each. Other modes keep preferred widths.
        slotWidths.append(m_widthMode == WidthMode::Equal
                              ? std::clamp(available / static_cast<int>(m_shownIndexes.size()), 48, 220)
                              : widths[i]);
    }
    auto sumOf = [](const QList<int>& list) {
        int s = 0;
        for (int v : list) s += v;
        return s;
    };
    // Each pass takes 1 px from each slot, last slot first, until the sum fits. A slot stops at 48
    // px, or 80 px for a compact tab still being revealed, and the loop ends once no slot can
    // shrink, so it may still overflow.
    while (sumOf(slotWidths) > available) {
        bool shrunk = false;
        for (int k = static_cast<int>(slotWidths.size()) - 1; k >= 0 && sumOf(slotWidths) > available; --k) {
            const int tab = m_shownIndexes[k];
            const bool revealing =
                m_widthMode == WidthMode::Compact && tab != m_selectedIndex && compactRevealProgress(tab) > 0;
            const int minimum = revealing ? 80 : 48;
            if (slotWidths[k] > minimum) {
                --slotWidths[k];
                shrunk = true;
            }
        }
        if (!shrunk) break;
    }

    const bool compact = m_widthMode == WidthMode::Compact;
    for (int k = 0; k < m_shownIndexes.size(); ++k) {
        const int tab = m_shownIndexes[k];
        const TabItem& item = m_tabs[tab];
        const int w = std::max(slotWidths[k], 48);
        // The limit keeps a tab from running under the forward or add button; with no room left
        // the rect gets width 0, while x still advances by the full slot width.
        const int limit = overflow ? band.right() - 39 - addReserve - x : band.right() + 1 - addReserve - x;
        TabLayoutEntry entry;
        entry.tabIndex = tab;
        entry.tabRect = QRect(x, top, std::max(std::min(w, limit), 0), kSlotHeight);
        int textLeft = entry.tabRect.left() + 12;
        // Compact mode always reserves the 24 px icon square, 12 px in from the tab's edge, with
        // text starting 9 px past it.
        if (!item.iconGlyph.isEmpty() || compact) {
            entry.iconRect = QRect(textLeft, entry.tabRect.top() + (entry.tabRect.height() - 24) / 2, 24, 24);
            textLeft = entry.iconRect.right() + 9;
        }
        int textRight = entry.tabRect.right() - 12;
        if (closableNow(tab)) {
            // The close square ends 12 px inside the tab's right edge, and text stops 8 px before
            // it.
            entry.closeRect =
                QRect(entry.tabRect.right() - 35, entry.tabRect.top() + (entry.tabRect.height() - 24) / 2, 24, 24);
            // In compact mode a non-selected tab shows its button only once nearly fully widened,
            // at 95 % of the reveal.
            entry.closeVisible =
                isCloseButtonShown(tab) && (!compact || tab == m_selectedIndex || compactRevealProgress(tab) >= 0.95);
            textRight = entry.closeRect.left() - 8;
        }
        // Non-selected compact tabs get no text rect, which hides their label in syncTabWidgets.
        if (!compact || tab == m_selectedIndex)
            entry.textRect =
                QRect(textLeft, entry.tabRect.top(), std::max(textRight - textLeft + 1, 0), entry.tabRect.height());
        m_entries.append(entry);
        x += w;
    }
    // Both rects end on band.right(): the add button takes the last 40 px, and the forward button
    // sits just before the add button's reserve.
    if (overflow) m_scrollForwardRect = QRect(band.right() - addReserve - 39, top, kButtonWidth, kSlotHeight);
    if (m_addTabButtonVisible) m_addButtonRect = QRect(band.right() - 39, top, kButtonWidth, kSlotHeight);

    // Everything is laid out left to right and then mirrored inside the band; null rects stay null
    // so later emptiness checks still mean absent.
    if (layoutDirection() == Qt::RightToLeft) {
        auto mirror = [&band](QRect& r) {
            if (!r.isNull()) r = QStyle::visualRect(Qt::RightToLeft, band, r);
        };
        for (TabLayoutEntry& entry : m_entries) {
            mirror(entry.tabRect);
            mirror(entry.iconRect);
            mirror(entry.textRect);
            mirror(entry.closeRect);
        }
        mirror(m_addButtonRect);
        mirror(m_scrollBackwardRect);
        mirror(m_scrollForwardRect);
    }
    // A running indicator animation keeps control; otherwise the indicator is parked under the
    // selected tab.
    if (m_indicatorAnimation->state() != QAbstractAnimation::Running)
        setAnimatedIndicatorRect(restingIndicatorRect(m_selectedIndex));
    // The flag is cleared before syncTabWidgets so nothing it calls lays out again.
    m_layoutDirty = false;
    syncTabWidgets();
}

// The pointer points into m_entries and stays valid only until the next relayout; it is null for
// tabs that are not shown.
const TabLayoutEntry* TabStrip::layoutEntryFor(int tabIndex) {
    ensureLayout();
    for (const TabLayoutEntry& entry : std::as_const(m_entries))
        if (entry.tabIndex == tabIndex) return &entry;
    return nullptr;
}

// These accessors lay out first, so callers always see current geometry.
QList<int> TabStrip::shownIndexes() {
    ensureLayout();
    return m_shownIndexes;
}

QRect TabStrip::addButtonRect() {
    ensureLayout();
    return m_addButtonRect;
}

QRect TabStrip::scrollBackwardRect() {
    ensureLayout();
    return m_scrollBackwardRect;
}

QRect TabStrip::scrollForwardRect() {
    ensureLayout();
    return m_scrollForwardRect;
}

QRect TabStrip::closeButtonRect(int tabIndex) {
    const TabLayoutEntry* entry = layoutEntryFor(tabIndex);
    // Empty whenever the button is hidden, even on a closable tab, which is what isPartInteractive
    // relies on.
    return entry && entry->closeVisible ? entry->closeRect : QRect();
}

// Reads m_entries without laying out, so callers lay out first. The bar is 3 px tall on the tab's
// bottom rows, inset 4 px each side: a 100 px tab at x 40 gives a bar at x 44 and 92 px wide.
QRect TabStrip::restingIndicatorRect(int tabIndex) const {
    for (const TabLayoutEntry& entry : m_entries) {
        if (entry.tabIndex != tabIndex) continue;
        const QRect& r = entry.tabRect;
        return QRect(r.left() + 4, r.bottom() - 2, std::max(r.width() - 8, 0), 3);
    }
    return {};
}

void TabStrip::ensureFocusedTabShown() {
    const int count = tabCount();
    // The focused tab is the target when valid, else the selected one.
    const int target = m_focusedPart.kind == Kind::Tab && m_focusedPart.index >= 0 && m_focusedPart.index < count
                           ? m_focusedPart.index
                           : m_selectedIndex;
    if (target < 0 || target >= count) return;
    auto moveTo = [this](int first) {
        m_firstVisibleIndex = first;
        if (m_scrollBar->value() != first) m_scrollBar->setValue(first);
    };
    // Scrolling back makes the target the first visible tab. Scrolling forward keeps the last
    // layout's count of shown tabs and puts the target last: with tabs 3 to 5 shown and target 7,
    // first becomes 7 - 3 + 1 = 5.
    if (target < m_firstVisibleIndex) moveTo(std::clamp(target, 0, count - 1));
    if (!m_shownIndexes.isEmpty() && m_shownIndexes.last() < target)
        moveTo(std::min(std::max(target - static_cast<int>(m_shownIndexes.size()) + 1, 0), count - 1));
    m_firstVisibleIndex = count > 0 ? std::clamp(m_firstVisibleIndex, 0, count - 1) : 0;
}

// Order matters: visible close buttons lie inside tab rects, so they are tested before the strip
// buttons and tabs, and a click on one never counts as a click on its tab.
TabStripPart TabStrip::hitTest(const QPoint& point) {
    ensureLayout();
    for (const TabLayoutEntry& entry : std::as_const(m_entries))
        if (entry.closeVisible && entry.closeRect.contains(point)) return {Kind::CloseButton, entry.tabIndex};
    if (m_addButtonRect.contains(point)) return {Kind::AddButton, -1};
    if (m_scrollBackwardRect.contains(point)) return {Kind::ScrollBackwardButton, -1};
    if (m_scrollForwardRect.contains(point)) return {Kind::ScrollForwardButton, -1};
    for (const TabLayoutEntry& entry : std::as_const(m_entries))
        if (entry.tabRect.contains(point)) return {Kind::Tab, entry.tabIndex};
    return {};
}

bool TabStrip::isPartInteractive(const TabStripPart& part) {
    if (!isEnabled()) return false;
    switch (part.kind) {
        case Kind::Tab:
            return isEnabledTab(part.index);
        case Kind::CloseButton:
            return closableNow(part.index) && closeButtonRect(part.index).isValid();
        case Kind::AddButton:
            return m_addTabButtonVisible && !addButtonRect().isEmpty();
        case Kind::ScrollBackwardButton:
            // A scroll button counts as interactive only while there is room to move in its
            // direction.
            return !scrollBackwardRect().isEmpty() && m_scrollBar->value() > m_scrollBar->minimum();
        case Kind::ScrollForwardButton:
            return !scrollForwardRect().isEmpty() && m_scrollBar->value() < m_scrollBar->maximum();
        case Kind::None:
        default:
            return false;
    }
}

void TabStrip::activatePart(const TabStripPart& part) {
    if (!isPartInteractive(part)) return;
    switch (part.kind) {
        case Kind::Tab:
            m_focusedPart = {Kind::Tab, part.index};
            // Selection is only requested; the strip changes when setSelectedIndex is called back.
            emit selectedIndexRequested(part.index);
            break;
        case Kind::CloseButton:
            requestCloseTab(part.index);
            break;
        case Kind::AddButton:
            emit addTabRequested();
            break;
        case Kind::ScrollBackwardButton:
            // The value is the first visible index, so one step moves the row by exactly one tab;
            // the scroll bar clamps at its ends.
            m_scrollBar->setValue(m_scrollBar->value() - m_scrollBar->singleStep());
            break;
        case Kind::ScrollForwardButton:
            m_scrollBar->setValue(m_scrollBar->value() + m_scrollBar->singleStep());
            break;
        default:
            break;
    }
}

void TabStrip::requestCloseTab(int tab) {
    // This guard makes Ctrl+W and Delete do nothing when no tab is selected or it cannot close.
    if (closableNow(tab)) emit tabCloseRequested(tab);
}

void TabStrip::setHoveredPart(const TabStripPart& part) {
    // Non-interactive parts count as hovering nothing.
    const TabStripPart next = isPartInteractive(part) ? part : TabStripPart{};
    if (next == m_hoveredPart) return;
    const int oldTab = m_hoveredPart.index, newTab = next.index;
    // Both progresses are read before hover changes, because without a stored value
    // compactRevealProgress derives it from the hover state.
    const double oldProgress = compactRevealProgress(oldTab), newProgress = compactRevealProgress(newTab);
    m_hoveredPart = next;
    if (m_widthMode == WidthMode::Compact) {
        // The old tab animates toward its new target, usually 0, and the new one toward 1 when its
        // close button now shows, so a pointer moving between tabs narrows one while widening the
        // other.
        auto target = [this](int tab) {
            return tab >= 0 && tab < tabCount() && tab != m_selectedIndex && isCloseButtonShown(tab) ? 1.0 : 0.0;
        };
        animateCompactReveal(oldTab, oldProgress, target(oldTab));
        if (newTab != oldTab) animateCompactReveal(newTab, newProgress, target(newTab));
    }
    markDirty();
}

double TabStrip::compactRevealProgress(int tab) const {
    // A stored (animating or settled) value wins; otherwise the steady value is 1 for a
    // non-selected compact tab showing its close button and 0 for all others.
    if (m_compactReveal.contains(tab)) return std::clamp(m_compactReveal.value(tab), 0.0, 1.0);
    return m_widthMode == WidthMode::Compact && tab >= 0 && tab < tabCount() && tab != m_selectedIndex &&
                   isCloseButtonShown(tab)
               ? 1.0
               : 0.0;
}

QVariantAnimation* TabStrip::compactRevealAnimationForTesting(int tabIndex) const {
    return m_compactRevealAnimations.value(tabIndex);
}

void TabStrip::animateCompactReveal(int tab, double from, double to) {
    if (tab < 0 || tab >= tabCount()) return;
    // A running animation for the tab is stopped and replaced, continuing from the passed-in
    // value.
    if (QVariantAnimation* running = m_compactRevealAnimations.take(tab)) {
        running->stop();
        running->deleteLater();
    }
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    // Equal ends need no animation; adding 1 lets qFuzzyCompare work near 0. A value of 0 is
    // stored by removing the entry.
    if (qFuzzyCompare(from + 1.0, to + 1.0)) {
        if (to <= 0)
            m_compactReveal.remove(tab);
        else
            m_compactReveal.insert(tab, to);
        markDirty();
        return;
    }
    m_compactReveal.insert(tab, from);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    // Every frame marks the layout dirty, so the tab's width in relayout follows the animation.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, tab](const QVariant& value) {
        m_compactReveal.insert(tab, std::clamp(value.toDouble(), 0.0, 1.0));
        markDirty();
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, tab, to, animation] {
        // The map entry is removed only if it still holds this animation, not a newer one for the
        // same tab.
        if (m_compactRevealAnimations.value(tab) == animation) m_compactRevealAnimations.remove(tab);
        if (to <= 0)
            m_compactReveal.remove(tab);
        else
            m_compactReveal.insert(tab, 1.0);
        animation->deleteLater();
        markDirty();
    });
    m_compactRevealAnimations.insert(tab, animation);
    startAnimation(animation, motionTokens().fastDuration, true);
}

int TabStrip::firstEnabledTab() const {
    return nextEnabledTab(-1, 1);
}

int TabStrip::lastEnabledTab() const {
    return nextEnabledTab(tabCount(), -1);
}

int TabStrip::nextEnabledTab(int from, int step) const {
    if (step == 0 || m_tabs.isEmpty()) return -1;
    int start = from;
    // An out-of-range start begins just before the first tab going forward or just after the last
    // going back, so firstEnabledTab and lastEnabledTab pass -1 and the count. There is no
    // wrapping: from the last enabled tab going forward the result is -1.
    if (from < 0 || from >= tabCount()) start = step > 0 ? -1 : tabCount();
    for (int i = start + step; i >= 0 && i < tabCount(); i += step)
        if (m_tabs[i].enabled) return i;
    return -1;
}

// --- pointer and keyboard -------------------------------------------------

void TabStrip::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Mouse focus hides the keyboard focus ring.
    setFocus(Qt::MouseFocusReason);
    m_focusVisual = false;
    cancelDrag();
    const QPoint position = event->position().toPoint();
    const TabStripPart hit = hitTest(position);
    if (!isPartInteractive(hit)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Press and drag state is recorded for a later click on release or a drag; only tabs can be
    // drag sources, and layoutEntryFor(-1) finds no entry.
    m_pressedPart = m_focusedPart = hit;
    m_pressPosition = m_dragPosition = position;
    m_dragSourceIndex = m_dropTargetIndex = hit.kind == Kind::Tab ? hit.index : -1;
    if (const TabLayoutEntry* entry = layoutEntryFor(m_dragSourceIndex))
        m_grabOffset = position.x() - entry->tabRect.left();
    update();
    event->accept();
}

void TabStrip::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    setHoveredPart(hitTest(position));
    if (m_reorderEnabled && m_dragSourceIndex >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A drag starts only with reordering enabled, a tab pressed, the left button held and a
        // move of at least the platform's drag distance.
        if (!m_dragging && (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_dragOffsets = dragOffsetsFor(m_dropTargetIndex);
        }
        if (m_dragging) {
            m_dragPosition = position;
            setDropTarget(dropIndexAt(position));
            syncTabWidgets();
            update();
        }
    }
    event->accept();
}

void TabStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const TabStripPart hit = hitTest(position);
    const TabStripPart pressed = m_pressedPart;
    const int source = m_dragSourceIndex;
    int target = m_dropTargetIndex;
    const bool dragged = m_dragging;
    // Without a valid recorded drop target, the index under the release point is used.
    if (target < 0 || target >= tabCount()) target = dropIndexAt(position);
    if (m_pressedPart.kind != Kind::None) {
        m_pressedPart = TabStripPart{};
        update();
    }
    if (dragged) {
        if (m_reorderEnabled && source >= 0 && source < tabCount() && target >= 0 && target < tabCount() &&
            source != target) {
            // A slot of tabMoveRequested may delete the strip, so nothing is touched after
            // emitting if it is gone.
            QPointer<TabStrip> alive(this);
            emit tabMoveRequested(source, target);
            if (!alive) return;
        }
        // A drag never also counts as a click.
        cancelDrag();
        m_dragSourceIndex = -1;
        event->accept();
        return;
    }
    cancelDrag();
    m_dragSourceIndex = -1;
    // A click activates only when released over the same part it was pressed on.
    if (hit == pressed && isPartInteractive(hit)) {
        activatePart(hit);
        event->accept();
        return;
    }
    update();
    QWidget::mouseReleaseEvent(event);
}

void TabStrip::leaveEvent(QEvent* event) {
    setHoveredPart({});
    // A press is forgotten when the pointer leaves, except during a drag.
    if (!m_dragging && m_pressedPart.kind != Kind::None) {
        m_pressedPart = TabStripPart{};
        update();
    }
    QWidget::leaveEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Only keyboard and other non-mouse focus shows the ring.
    m_focusVisual = event->reason() != Qt::MouseFocusReason;
    if (!isPartInteractive(m_focusedPart))
        m_focusedPart = {Kind::Tab, m_selectedIndex >= 0 ? m_selectedIndex : firstEnabledTab()};
    markDirty();
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_focusVisual = false;
    m_pressedPart = TabStripPart{};
    markDirty();
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (m_acceleratorsEnabled) {
        // Ctrl+T adds, Ctrl+W closes the selected tab, Ctrl+1 to Ctrl+8 select indexes 0 to 7 when
        // enabled (Ctrl+3 selects index 2), and Ctrl+9 the last enabled tab. Other Ctrl keys fall
        // through to navigation.
        if (event->modifiers() & Qt::ControlModifier) {
            bool handled = true;
            if (key == Qt::Key_T)
                emit addTabRequested();
            else if (key == Qt::Key_W)
                requestCloseTab(m_selectedIndex);
            else if (key >= Qt::Key_1 && key <= Qt::Key_8) {
                if (isEnabledTab(key - Qt::Key_1)) emit selectedIndexRequested(key - Qt::Key_1);
            } else if (key == Qt::Key_9)
                emit selectedIndexRequested(lastEnabledTab());
            else
                handled = false;
            if (handled) {
                event->accept();
                return;
            }
        }
        if (key == Qt::Key_Delete) {
            requestCloseTab(m_selectedIndex);
            event->accept();
            return;
        }
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Arrows move from the focused tab, or from the selected one when nothing is focused.
    const int cursor = m_focusedPart.index >= 0 ? m_focusedPart.index : m_selectedIndex;
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isPartInteractive(m_focusedPart)) {
                activatePart(m_focusedPart);
                event->accept();
            } else {
                QWidget::keyPressEvent(event);
            }
            return;
        case Qt::Key_Home:
            m_focusedPart = {Kind::Tab, firstEnabledTab()};
            break;
        case Qt::Key_End:
            m_focusedPart = {Kind::Tab, lastEnabledTab()};
            break;
        case Qt::Key_Left:
            // Left and right swap steps under right-to-left layout so the arrow follows the visual
            // direction.
            m_focusedPart = {Kind::Tab, nextEnabledTab(cursor, rtl ? 1 : -1)};
            ensureFocusedTabShown();
            break;
        case Qt::Key_Right:
            m_focusedPart = {Kind::Tab, nextEnabledTab(cursor, rtl ? -1 : 1)};
            ensureFocusedTabShown();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    m_focusVisual = true;
    markDirty();
    event->accept();
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    // With nothing to scroll the remainder resets, so stale wheel input is not applied later.
    if (!isEnabled() || m_scrollBar->minimum() == m_scrollBar->maximum()) {
        m_wheelRemainder = 0;
        QWidget::wheelEvent(event);
        return;
    }
    const bool pixels = !event->pixelDelta().isNull();
    const QPoint raw = pixels ? event->pixelDelta() : event->angleDelta();
    // Pixel deltas count 80 per tab and angle deltas 120, one wheel notch; the larger axis wins.
    const int step = pixels ? 80 : 120;
    const int delta = std::abs(raw.x()) > std::abs(raw.y()) ? raw.x() : raw.y();
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // Remainders add up across events: three angle events of 40 give one step on the third. A
    // positive delta scrolls backward.
    m_wheelRemainder += delta;
    const int steps = m_wheelRemainder / step;
    if (steps != 0) {
        m_wheelRemainder -= steps * step;
        m_scrollBar->setValue(m_scrollBar->value() - steps * m_scrollBar->singleStep());
    }
    event->accept();
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event) {
    // Only objects with a tabIndex property, which syncTabWidgets sets on close buttons, are
    // handled here.
    const QVariant tab = watched->property("tabIndex");
    if (!tab.isValid()) return QWidget::eventFilter(watched, event);
    const TabStripPart part{Kind::CloseButton, tab.toInt()};
    // The close button's press and hover are mirrored into the strip's state so the tab behind it
    // still draws as pressed or hovered.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_pressedPart = part;
            update();
            break;
        case QEvent::MouseButtonRelease:
            if (m_pressedPart == part) m_pressedPart = TabStripPart{};
            break;
        case QEvent::MouseMove:
        case QEvent::Enter:
            setHoveredPart(part);
            break;
        case QEvent::Leave:
            if (m_hoveredPart == part) setHoveredPart({});
            break;
        default:
            break;
    }
    // Returning false lets the button handle every event itself.
    return false;
}

// --- child widgets and painting -------------------------------------------

void TabStrip::syncTabWidgets() {
    // Records for tabs no longer shown are deleted, walking backwards so removeAt does not skip
    // entries.
    for (qsizetype i = m_tabWidgets.size() - 1; i >= 0; --i) {
        if (m_shownIndexes.contains(m_tabWidgets[i].tabIndex)) continue;
        m_tabWidgets[i].label->hide();
        m_tabWidgets[i].label->deleteLater();
        m_tabWidgets[i].closeButton->hide();
        m_tabWidgets[i].closeButton->deleteLater();
        m_tabWidgets.removeAt(i);
    }
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
    for (const TabLayoutEntry& entry : std::as_const(m_entries)) {
        const TabLayoutEntry v = visualEntry(entry);
        TabWidgets* record = nullptr;
        for (TabWidgets& w : m_tabWidgets)
            if (w.tabIndex == entry.tabIndex) record = &w;
        if (!record) {
            TabWidgets created;
            created.tabIndex = entry.tabIndex;
            // Labels let mouse events through so clicks land on the strip's own hit test.
            created.label = new textfields::Label(this);
            created.label->setAttribute(Qt::WA_TransparentForMouseEvents);
            created.label->setFocusPolicy(Qt::NoFocus);
            created.label->setContentsMargins(0, 0, 0, 0);
            created.label->setTextElideMode(Qt::ElideRight);
            created.closeButton = new basicinput::Button(this);
            created.closeButton->setFluentStyle(basicinput::Button::Subtle);
            created.closeButton->setFluentSize(basicinput::Button::Small);
            created.closeButton->setFluentLayout(basicinput::Button::IconOnly);
            created.closeButton->setFocusPolicy(Qt::NoFocus);
            created.closeButton->hide();
            created.closeButton->installEventFilter(this);
            basicinput::Button* button = created.closeButton;
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { requestCloseTab(button->property("tabIndex").toInt()); });
            m_tabWidgets.append(created);
            record = &m_tabWidgets.last();
        }
        const TabItem& item = m_tabs[entry.tabIndex];
        textfields::Label* label = record->label;
        label->setAlignment(alignment);
        label->setText(item.text);
        label->setFluentTypography(m_tabFontRole);
        // Geometry comes from visualEntry(entry), not from the raw entry.
        label->setGeometry(v.textRect);
        label->setEnabled(item.enabled);
        label->setVisible(!v.textRect.isEmpty());
        // The colour role depends first on whether the strip or tab is disabled, then on whether
        // the tab is selected.
        label->setTextColorRole(!isEnabled() || !item.enabled ? 4 : entry.tabIndex == m_selectedIndex ? 1 : 2);
        label->raise();
        basicinput::Button* close = record->closeButton;
        close->setProperty("tabIndex", entry.tabIndex);
        close->setAccessibleName(tr("Close %1").arg(item.accessibleName.isEmpty() ? item.text : item.accessibleName));
        close->setIconGlyph(QString(kCloseGlyph), 12, m_iconFontFamily);
        const QRect closeRect = entry.closeVisible ? v.closeRect : QRect();
        close->setGeometry(closeRect);
        close->setEnabled(closableNow(entry.tabIndex));
        close->setVisible(!closeRect.isEmpty());
        close->raise();
    }
    // The dragged tab floats above its neighbours, its label and button too.
    for (const TabWidgets& w : std::as_const(m_tabWidgets)) {
        if (!m_dragging || w.tabIndex != m_dragSourceIndex) continue;
        w.label->raise();
        w.closeButton->raise();
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored rects put the backward button on the right under right-to-left layout, so the
    // glyphs swap to keep the arrows pointing outward.
    const struct {
        basicinput::Button* button;
        QRect rect;
        QChar glyph;
        bool canMove;
    } buttons[] = {
        {m_scrollBackwardButton, m_scrollBackwardRect, rtl ? kForwardGlyph : kBackwardGlyph,
         m_scrollBar->value() > m_scrollBar->minimum()},
        {m_scrollForwardButton, m_scrollForwardRect, rtl ? kBackwardGlyph : kForwardGlyph,
         m_scrollBar->value() < m_scrollBar->maximum()},
        {m_addButton, m_addButtonRect, kAddGlyph, m_addTabButtonVisible},
    };
    for (const auto& b : buttons) {
        b.button->setIconGlyph(QString(b.glyph), 16, m_iconFontFamily);
        b.button->setGeometry(b.rect);
        // Scroll buttons are disabled while there is no room to move that way.
        b.button->setEnabled(isEnabled() && !b.rect.isEmpty() && b.canMove);
        b.button->setVisible(!b.rect.isEmpty());
        b.button->raise();
    }
}

QColor TabStrip::tabBackgroundColor(const TabLayoutEntry& entry) const {
    const ThemeColors& colors = themeColors();
    // The selected tab always takes the layer colour; press beats hover for the others, and either
    // counts when on the tab's close button too.
    if (entry.tabIndex == m_selectedIndex) return colors.bgLayer;
    auto on = [&entry](const TabStripPart& part) {
        return (part.kind == Kind::Tab || part.kind == Kind::CloseButton) && part.index == entry.tabIndex;
    };
    if (on(m_pressedPart)) {
        QColor c = colors.subtleTertiary;
        // In dark themes the pressed colour is 0.6 times as opaque.
        if (isDarkTheme()) c.setAlphaF(c.alphaF() * 0.6f);
        return c;
    }
    if (on(m_hoveredPart)) return isDarkTheme() ? colors.subtleTertiary : colors.subtleSecondary;
    return Qt::transparent;
}

namespace {

// Outline of the selected tab: top corners rounded by up to 8 px, and feet that flare up to 12 px
// beyond each side, curving out into the band's bottom edge. An empty rect gives an empty path.
QPainterPath selectedTabPath(const QRect& r) {
    QPainterPath path;
    if (r.isEmpty()) return path;
    // Integer halving before the min, so a 15 px wide rect gives fx 7.
    const double fx = std::min(r.width() / 2, 12), fy = std::min(r.height() / 2, 8);
    const double rc = std::min(std::min(r.width(), r.height()) / 2, 8);
    const double b = r.bottom() + 1;
    const double k = 0.4477152502;
    const double left = r.left(), right = r.right(), top = r.top();
    path.moveTo(left - fx, b);
    path.cubicTo(left - fx * k, b, left, b - fy * k, left, b - fy);
    path.lineTo(left, top + rc);
    path.quadTo(left, top, left + rc, top);
    path.lineTo(right - rc, top);
    path.quadTo(right, top, right, top + rc);
    path.lineTo(right, b - fy);
    path.cubicTo(right, b - fy * k, right + fx * k, b, right + fx, b);
    path.closeSubpath();
    return path;
}

}  // namespace

void TabStrip::paintTab(QPainter* painter, const TabLayoutEntry& entry) {
    if (entry.tabRect.isEmpty() || entry.tabIndex < 0 || entry.tabIndex >= tabCount()) return;
    const TabLayoutEntry v = visualEntry(entry);
    const TabItem& item = m_tabs[entry.tabIndex];
    const ThemeColors& colors = themeColors();
    const QRect c = contentsRect();
    QRect r = v.tabRect;
    // The shape is stretched down to the band's bottom even though the slot ends 4 px above it.
    r.setBottom(c.top() + kBandHeight - 1);
    painter->save();
    painter->setPen(Qt::NoPen);
    const QColor background = tabBackgroundColor(entry);
    painter->setBrush(background);
    const bool selected = entry.tabIndex == m_selectedIndex;
    if (selected) {
        painter->drawPath(selectedTabPath(r));
    } else if (background.alpha() >= 1) {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + 4);
        path.quadTo(r.left(), r.top(), r.left() + 4, r.top());
        path.lineTo(r.right() - 4, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + 4);
        path.lineTo(r.right(), r.bottom() + 1);
        path.closeSubpath();
        painter->drawPath(path);
    }
    if (!v.iconRect.isEmpty()) {
        const QColor color = !isEnabled() || !item.enabled ? colors.textDisabled
                             : selected                    ? colors.textPrimary
                                                           : colors.textSecondary;
        // An icon rect with no glyph set, which compact mode creates, draws the document glyph.
        detail::paintHeaderGlyph(painter, v.iconRect,
                                 item.iconGlyph.isEmpty() ? QString(kDocumentGlyph) : item.iconGlyph, m_iconFontFamily,
                                 color);
    }
    // The two-stroke focus ring is drawn only on a non-selected, keyboard-focused tab that is not
    // pressed, and never during a drag.
    if (!selected && !m_dragging && m_focusVisual && m_pressedPart != TabStripPart{Kind::Tab, entry.tabIndex} &&
        hasFocus() && m_focusedPart == TabStripPart{Kind::Tab, entry.tabIndex}) {
        const QRect ring = v.tabRect.adjusted(1, 1, -1, -1);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(colors.strokeFocusOuter, 1));
        painter->drawRoundedRect(ring, 4, 4);
        painter->setPen(QPen(colors.strokeFocusInner, 1));
        painter->drawRoundedRect(ring.adjusted(1, 1, -1, -1), 3, 3);
    }
    painter->restore();
}

void TabStrip::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    const QRect c = contentsRect();
    painter.fillRect(QRect(c.left(), c.top(), c.width(), kBandHeight), colors.bgCanvas);
    // A 1 px, up to 16 px tall divider goes between two adjacent plain tabs (not selected,
    // transparent background), at the left edge of whichever lies further right; none are drawn
    // while dragging.
    if (!m_dragging) {
        for (int k = 0; k + 1 < m_entries.size(); ++k) {
            const TabLayoutEntry a = visualEntry(m_entries[k]), b = visualEntry(m_entries[k + 1]);
            auto plain = [this](const TabLayoutEntry& e) {
                return e.tabIndex != m_selectedIndex && tabBackgroundColor(e).alpha() == 0 && !e.tabRect.isEmpty();
            };
            if (!plain(a) || !plain(b)) continue;
            const QRect& left = a.tabRect.left() < b.tabRect.left() ? b.tabRect : a.tabRect;
            const int smaller = std::min(a.tabRect.height(), b.tabRect.height());
            const int h = std::min(16, smaller);
            const int top = std::max(a.tabRect.top(), b.tabRect.top()) + (smaller - h) / 2;
            painter.fillRect(QRect(left.left(), top, 1, h), colors.strokeDivider);
        }
    }
    const TabLayoutEntry* selected = nullptr;
    const TabLayoutEntry* dragged = nullptr;
    // The selected tab is painted after the others so its flared feet cover them, and a dragged
    // tab last of all, with the drop indicator on top.
    for (const TabLayoutEntry& entry : std::as_const(m_entries)) {
        if (entry.tabIndex == m_selectedIndex) {
            selected = &entry;
            continue;
        }
        if (m_dragging && entry.tabIndex == m_dragSourceIndex) {
            dragged = &entry;
            continue;
        }
        paintTab(&painter, entry);
    }
    if (selected && !(m_dragging && selected->tabIndex == m_dragSourceIndex)) paintTab(&painter, *selected);
    if (m_dragging) {
        if (selected && selected->tabIndex == m_dragSourceIndex) dragged = selected;
        if (dragged) paintTab(&painter, *dragged);
        const QRect indicator = dropIndicatorRect();
        if (!indicator.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accentDefault);
            painter.drawRoundedRect(indicator, 1, 1);
        }
    }
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    markDirty();
}

void TabStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Positions mirror with the direction, so any drag in progress is cancelled.
        cancelDrag();
        markDirty();
    }
}

// Font, motion tokens and every child widget are refreshed before a relayout.
void TabStrip::onThemeChanged() {
    setFont(tabFont());
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    for (const TabWidgets& w : std::as_const(m_tabWidgets)) {
        w.label->onThemeChanged();
        w.closeButton->onThemeChanged();
    }
    m_addButton->onThemeChanged();
    m_scrollBackwardButton->onThemeChanged();
    m_scrollForwardButton->onThemeChanged();
    markDirty();
}

}  // namespace fluent::navigation
