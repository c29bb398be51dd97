#pragma once

// The kit's push button: paints itself from the theme tokens in one of three
// styles, three sizes and four icon layouts. Base of every kit button.

#include <QMargins>
#include <QPoint>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include "kit/core/fluent_element.h"
#include "kit/core/keyboard_focus.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

class QPainter;
class QPainterPath;

namespace fluent::basicinput {

class Button : public QPushButton, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(ButtonStyle fluentStyle READ fluentStyle WRITE setFluentStyle NOTIFY fluentStyleChanged)
    Q_PROPERTY(ButtonSize fluentSize READ fluentSize WRITE setFluentSize NOTIFY fluentSizeChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(ButtonLayout fluentLayout READ fluentLayout WRITE setFluentLayout NOTIFY fluentLayoutChanged)
    Q_PROPERTY(bool focusVisual READ focusVisual WRITE setFocusVisual NOTIFY focusVisualChanged)
    Q_PROPERTY(InteractionState interactionState READ interactionState WRITE setInteractionState NOTIFY
                   interactionStateChanged)
    Q_PROPERTY(bool criticalOnHover READ criticalOnHover WRITE setCriticalOnHover NOTIFY criticalOnHoverChanged)
    Q_PROPERTY(
        QMargins cornerRadii READ cornerRadii WRITE setCornerRadii RESET resetCornerRadii NOTIFY cornerRadiiChanged)
    Q_PROPERTY(QPoint iconOffset READ iconOffset WRITE setIconOffset)
    Q_PROPERTY(double iconRotation READ iconRotation WRITE setIconRotation)
    Q_PROPERTY(double iconScale READ iconScale WRITE setIconScale)
    Q_PROPERTY(double contentOpacity READ contentOpacity WRITE setContentOpacity)
public:
    enum ButtonStyle { Standard = 0, Accent = 1, Subtle = 2 };
    Q_ENUM(ButtonStyle)
    enum ButtonSize { Small = 0, StandardSize = 1, Large = 2 };
    Q_ENUM(ButtonSize)
    enum ButtonLayout { TextOnly = 0, IconBefore = 1, IconOnly = 2, IconAfter = 3 };
    Q_ENUM(ButtonLayout)
    enum InteractionState { Rest = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    Q_ENUM(InteractionState)

    explicit Button(const QString& text, QWidget* parent = nullptr);
    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    ButtonStyle fluentStyle() const { return m_fluentStyle; }
    ButtonSize fluentSize() const { return m_fluentSize; }
    Typography::FontRole fontRole() const { return m_fontRole; }
    ButtonLayout fluentLayout() const { return m_fluentLayout; }
    InteractionState interactionState() const { return m_interactionState; }
    bool focusVisual() const { return m_focusVisual; }
    // The focus came from the keyboard; with focusVisual it shows the focus ring.
    bool keyboardFocus() const { return m_focusCue.active(); }
    bool criticalOnHover() const { return m_criticalOnHover; }
    bool fontExplicit() const { return m_fontExplicit; }
    bool hasCustomCornerRadii() const { return m_customCornerRadii; }
    // Custom radii when set, else the theme's control radius at every corner.
    // left = top-left, top = top-right, right = bottom-right, bottom = bottom-left.
    QMargins cornerRadii() const;
    QPoint iconOffset() const { return m_iconOffset; }
    double iconRotation() const { return m_iconRotation; }
    double iconScale() const { return m_iconScale; }
    double contentOpacity() const { return m_contentOpacity; }
    QString iconGlyph() const { return m_iconGlyph; }
    QString iconGlyphFamily() const { return m_iconGlyphFamily; }
    int iconGlyphSize() const { return m_iconGlyphSize; }

    void setFluentStyle(ButtonStyle style);
    void setFluentSize(ButtonSize size);
    void setFontRole(Typography::FontRole role);
    void setFluentLayout(ButtonLayout layout);
    void setFocusVisual(bool on);
    void setInteractionState(InteractionState state);
    void setCriticalOnHover(bool on);
    // Components below 1 become 0.
    void setCornerRadii(const QMargins& radii);
    void resetCornerRadii();
    void setIconOffset(const QPoint& offset);
    void setIconRotation(double degrees);
    void setIconScale(double scale);
    // Clamped to 0..1; NaN gives 0.
    void setContentOpacity(double opacity);
    // A glyph replaces any QIcon; an empty glyph clears glyph and icon alike.
    void setIconGlyph(const QString& glyph, int pixelSize, const QString& family);
    // An explicit font: the role no longer drives the font until setFontRole.
    void setFont(const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where icon and text are centred, given the (pressed-shifted) button rectangle.
    virtual QRectF contentRect(const QRectF& inner) const;

    void onThemeChanged() override;

signals:
    void fluentStyleChanged();
    void fluentSizeChanged();
    void fontRoleChanged();
    void fluentLayoutChanged();
    void focusVisualChanged();
    void interactionStateChanged();
    void criticalOnHoverChanged();
    void cornerRadiiChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyRoleFont();

    ButtonStyle m_fluentStyle = Standard;
    ButtonSize m_fluentSize = StandardSize;
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    ButtonLayout m_fluentLayout = TextOnly;
    InteractionState m_interactionState = Rest;
    bool m_focusVisual = false;
    bool m_criticalOnHover = false;
    bool m_fontExplicit = false;
    bool m_applyingFontRole = false;
    bool m_customCornerRadii = false;
    QMargins m_cornerRadii;
    QPoint m_iconOffset;
    double m_iconRotation = 0.0;
    double m_iconScale = 1.0;
    double m_contentOpacity = 1.0;
    QString m_iconGlyph;
    QString m_iconGlyphFamily;
    int m_iconGlyphSize = 0;
    KeyboardFocusCue m_focusCue;
};

// The colours a button paints with in one state.
struct ButtonColors {
    QColor fill;
    QColor text;
    QColor stroke;
};

// The state the painter uses: Disabled for a disabled widget; a forced Hover or
// Pressed as given; Rest becomes Pressed while down, Hover under the mouse.
Button::InteractionState effectiveButtonState(const Button* button, Button::InteractionState state);
// Fill, text and stroke for a style, checked flag and effective state.
ButtonColors buttonColors(const ThemeColors& colors, Button::ButtonStyle style, bool checked,
                          Button::InteractionState state, bool criticalOnHover);
// The button outline with quadratic corners; radii as in Button::cornerRadii,
// each limited to half the smaller side.
QPainterPath buttonShapePath(const QRectF& rect, const QMargins& radii);
// The focus ring inside the button's edge, while the button has keyboard focus
// (or any focus with focusVisual); nothing otherwise.
void paintButtonFocusRing(QPainter* painter, const Button* button, const QMargins& radii);
// The shared painter: background, stroke, focus ring, icon and text.
void paintButton(Button* button, Button::InteractionState state);

// Padding around the content and the gap between icon and text, by size.
struct ButtonPadding {
    int horizontal;
    int vertical;
    int gap;
};
ButtonPadding buttonPadding(Button::ButtonSize size);

}  // namespace fluent::basicinput
