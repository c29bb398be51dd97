#pragma once

// What the pivot and the selector bar share: the 44 px header band with 36 px
// slots, the width rule of a header, the overflow buttons, hit testing and
// the painting of a header and a button. Also the rule by which the painted-
// item widgets keep a generated accessible text without overwriting the
// application's.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QMouseEvent;
class QPainter;
class QWidget;

namespace fluent::navigation::detail {

inline constexpr int kHeaderBandHeight = 44;
inline constexpr int kHeaderSlotHeight = 36;
inline constexpr int kNavButtonWidth = 40;
inline constexpr int kHeaderGlyphSize = 16;

struct HeaderItemLayout {
    int itemIndex = -1;
    QRect rect;
    QRect iconRect;
    QRect textRect;
    QRect indicatorRect;
    bool enabled = true;
};

struct HitTarget {
    enum HitKind { None = 0, Item = 1, ScrollBack = 2, ScrollForward = 3, More = 4 };
    int kind = None;
    int itemIndex = -1;
    bool operator==(const HitTarget& other) const { return kind == other.kind && itemIndex == other.itemIndex; }
    bool operator!=(const HitTarget& other) const { return !(*this == other); }
};

// The geometry of one relayout.
struct HeaderStrip {
    QList<HeaderItemLayout> layouts;
    QList<int> shownIndexes;
    QList<int> hiddenIndexes;
    QRect headerBand;
    QRect scrollBackRect;
    QRect scrollForwardRect;
    QRect moreRect;
};

// One shown item as placement needs it.
struct HeaderSlotInput {
    int index = -1;
    int width = 0;
    bool hasIcon = false;
    bool enabled = true;
};

enum class IndicatorShape {
    Full,    // the slot's width minus 16 on each side
    Narrow,  // centred, at most 20 px
};

// Advance of the text + 32, + 24 with an icon, within 48..220.
int headerItemWidth(const QFont& font, const QString& text, bool hasIcon);

// The items from `candidates` (in order) whose running width stays within
// `available`; the first is always taken.
QList<int> fitRun(const QList<int>& candidates, const QList<int>& widths, int available);

// Resets the strip to an empty band at the top of `contents`.
void beginStrip(HeaderStrip& strip, const QRect& contents);

// Lays the buttons and the shown slots out left to right, then mirrors for
// right-to-left. With `stopAtEmpty` no zero-width slot is made.
void placeStrip(HeaderStrip& strip, const QRect& contents, const QList<HeaderSlotInput>& shown, bool overflow,
                bool moreButton, bool stopAtEmpty, IndicatorShape indicator, Qt::LayoutDirection direction);

HitTarget hitTestStrip(const HeaderStrip& strip, const QPoint& point);

// The glyph of a button: chevrons follow the layout direction.
QString navButtonGlyph(int kind, Qt::LayoutDirection direction);

// An icon glyph at 16 px, centred: through the kit's icon drawing for the
// kit's own family, as plain text in any other.
void paintHeaderGlyph(QPainter* painter, const QRect& rect, const QString& glyph, const QString& family,
                      const QColor& color);

// Icon and text of one header slot (the indicator is the caller's).
void paintHeaderLabel(QPainter* painter, const HeaderItemLayout& layout, const QString& text, const QString& icon,
                      const QFont& font, const QString& iconFamily, const QColor& color, Qt::LayoutDirection direction);

void paintNavButton(QPainter* painter, const QRect& rect, int kind, bool enabled, bool active,
                    const QString& iconFamily, const QColor& disabled, const QColor& activeColor, const QColor& rest,
                    Qt::LayoutDirection direction);

// Hover, press and click on a header strip: the widget says what lies under a
// point and what each target does; the rest is the same for every strip.
struct HeaderStripHooks {
    std::function<HitTarget(const QPoint&)> hitTest;  // lays out first
    std::function<bool(const HitTarget&)> isInteractive;
    std::function<void(int item)> focusItem;                // an item was pressed
    std::function<void(const HitTarget& target)> activate;  // released on the pressed target
};

class HeaderStripInput {
public:
    HeaderStripInput(QWidget* widget, HeaderStripHooks hooks) : m_widget(widget), m_hooks(std::move(hooks)) {}

    const HitTarget& hovered() const { return m_hovered; }
    const HitTarget& pressed() const { return m_pressed; }
    bool isActive(const HitTarget& target) const { return m_hovered == target || m_pressed == target; }
    void reset() { m_hovered = m_pressed = HitTarget{}; }

    // Each returns whether it took the event; otherwise the widget passes it on.
    bool mouseMove(QMouseEvent* event);
    bool mousePress(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    void leave();
    void focusOut();

private:
    QWidget* m_widget;
    HeaderStripHooks m_hooks;
    HitTarget m_hovered;
    HitTarget m_pressed;
};

// The first item from `from` (exclusive) in the step's direction that passes
// `usable`; without one `from` itself when usable, else the first usable item,
// else -1. No wrap-around.
int nextUsableIndex(int from, int step, int count, const std::function<bool(int)>& usable);

// The three buttons of a strip in their states.
struct NavButtonStates {
    bool back = false;
    bool forward = false;
    bool more = false;
};
void paintNavButtons(QPainter* painter, const HeaderStrip& strip, const NavButtonStates& enabled,
                     const HeaderStripInput& input, const QString& iconFamily, const QColor& disabled,
                     const QColor& active, const QColor& rest, Qt::LayoutDirection direction);

// The family a trimmed, possibly empty value names.
QString normalizedIconFamily(const QString& family);

// A generated accessible text replaces the widget's current one only while
// that is empty or still the one generated last.
void setGeneratedAccessibleName(QWidget* widget, QString& lastGenerated, const QString& text);
void setGeneratedAccessibleDescription(QWidget* widget, QString& lastGenerated, const QString& text);

}  // namespace fluent::navigation::detail
