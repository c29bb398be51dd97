#pragma once

// The kit's on/off switch: a rounded track at the leading edge with a knob
// that slides between its ends and grows under the pointer, and an optional
// text beside it that differs between on and off. A plain QWidget that
// handles mouse and keyboard itself; everything scales with visualScale.

#include <QString>
#include <QWidget>

#include "kit/basicinput/role_font.h"
#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QPropertyAnimation;

namespace fluent::basicinput {

class ToggleSwitch : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY toggled)
    Q_PROPERTY(QString onContent READ onContent WRITE setOnContent NOTIFY onContentChanged)
    Q_PROPERTY(QString offContent READ offContent WRITE setOffContent NOTIFY offContentChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(double visualScale READ visualScale WRITE setVisualScale NOTIFY visualScaleChanged)
    Q_PROPERTY(double knobPosition READ knobPosition WRITE setKnobPosition)
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    ~ToggleSwitch() override;

    bool isOn() const { return m_isOn; }
    QString onContent() const { return m_onContent; }
    QString offContent() const { return m_offContent; }
    Typography::FontRole fontRole() const { return m_roleFont.role(); }
    double visualScale() const { return m_visualScale; }
    // 0 at the off end, 1 at the on end; lags isOn while the knob slides.
    double knobPosition() const { return m_knobPosition; }
    bool hasKeyboardFocus() const { return m_keyboardFocus; }

    // From code; animates like a user toggle.
    void setIsOn(bool on);
    void setOnContent(const QString& content);
    void setOffContent(const QString& content);
    void setFontRole(Typography::FontRole role);
    // Clamped to 0.5..10; a value that is not finite is ignored.
    void setVisualScale(double scale);
    // Moves the knob without changing the state.
    void setKnobPosition(double position);
    // The user action: inverts the state unless disabled.
    void toggle();

    // The track in widget coordinates.
    QRectF trackRect() const;
    QPropertyAnimation* knobAnimationForTesting() const { return m_knobAnimation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void toggled(bool isOn);
    void onContentChanged(QString content);
    void offContentChanged(QString content);
    void fontRoleChanged();
    void visualScaleChanged(double scale);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void changeState(bool on);
    void refreshAccessibleText();

    bool m_isOn = false;
    QString m_onContent;
    QString m_offContent;
    detail::RoleFont m_roleFont;
    double m_visualScale = 1.0;
    double m_knobPosition = 0.0;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
    QPropertyAnimation* m_knobAnimation = nullptr;
    QString m_lastAccessibleText;
};

}  // namespace fluent::basicinput
