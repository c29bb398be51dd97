#pragma once

// Skeleton-loading placeholder: neutral shapes where content will appear, with
// a soft highlight sweeping across them from left to right while it loads.
// An inactive shimmer paints nothing. Takes no input.

#include <QBasicTimer>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent {
struct ThemeColors;
}

namespace fluent::status_info {

class Shimmer : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    enum class ShimmerTemplate { Custom = 0, ImageCard = 1, AvatarTextRow = 2, TextBlock = 3 };
    Q_ENUM(ShimmerTemplate)
    enum class ElementShape { Rectangle = 0, RoundedRectangle = 1, Ellipse = 2, Pill = 3 };
    Q_ENUM(ElementShape)

    struct Element {
        ElementShape shape = ElementShape::Rectangle;
        QRectF rect;               // widget coordinates
        double cornerRadius = -1;  // negative: automatic
        bool operator==(const Element&) const = default;
    };

    struct Palette {
        QColor baseColor;
        QColor highlightColor;
        QColor outlineColor;
    };

private:
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(double shimmerProgress READ shimmerProgress WRITE setShimmerProgress NOTIFY shimmerProgressChanged)
    Q_PROPERTY(int cycleDuration READ cycleDuration WRITE setCycleDuration NOTIFY cycleDurationChanged)
    Q_PROPERTY(
        ShimmerTemplate shimmerTemplate READ shimmerTemplate WRITE setShimmerTemplate NOTIFY shimmerTemplateChanged)

public:
    explicit Shimmer(QWidget* parent = nullptr);
    ~Shimmer() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled);
    double shimmerProgress() const { return m_shimmerProgress; }
    // Wrapped into [0, 1).
    void setShimmerProgress(double progress);
    int cycleDuration() const { return m_cycleDuration; }
    // At least 250 ms.
    void setCycleDuration(int durationMs);
    ShimmerTemplate shimmerTemplate() const { return m_shimmerTemplate; }
    void setShimmerTemplate(ShimmerTemplate templateKind);

    // Shapes painted by the Custom template, used as given, in widget coordinates.
    QList<Element> customElements() const { return m_customElements; }
    void setCustomElements(const QList<Element>& elements);
    // The list the next paint uses.
    QList<Element> paintedElements() const;

    bool isAnimating() const { return m_animationTimer.isActive(); }
    Palette paletteForTesting() const { return m_palette; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Template builders over a layout rectangle (already inset from the widget).
    static QList<Element> imageCardElements(const QRectF& bounds);
    static QList<Element> avatarTextRowElements(const QRectF& bounds);
    static QList<Element> textBlockElements(const QRectF& bounds, int lines);
    static Palette buildPalette(const ThemeColors& colors, bool enabled);

signals:
    void activeChanged(bool active);
    void animationEnabledChanged(bool enabled);
    void shimmerProgressChanged(double progress);
    void cycleDurationChanged(int durationMs);
    void shimmerTemplateChanged(fluent::status_info::Shimmer::ShimmerTemplate templateKind);
    void elementsChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool sweepAllowed() const;
    void updateAnimationTimer();
    void rebuildTemplate();
    void onMotionModeChanged();

    bool m_active = true;
    bool m_animationEnabled = true;
    double m_shimmerProgress = 0.0;
    int m_cycleDuration = 1400;
    ShimmerTemplate m_shimmerTemplate = ShimmerTemplate::TextBlock;
    QList<Element> m_customElements;
    QList<Element> m_templateElements;
    Palette m_palette;
    QBasicTimer m_animationTimer;
};

namespace detail {
// x wrapped into [0, 1); NaN and infinities give 0.
double wrapUnit(double x);
// a * t + b * (1 - t) per channel, t limited to [0, 1].
QColor mixColors(const QColor& a, const QColor& b, double t);
}  // namespace detail

}  // namespace fluent::status_info
