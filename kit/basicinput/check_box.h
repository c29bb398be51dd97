#pragma once

// The kit's check box: rounded box, an icon-font mark that fades and grows in
// when the user toggles it, optional hover background, and a focus ring shown
// only after keyboard focus.

#include <QCheckBox>

#include "kit/core/fluent_element.h"
#include "kit/core/keyboard_focus.h"
#include "kit/core/qml_plus.h"

class QPropertyAnimation;

namespace fluent::basicinput {

class CheckBox : public QCheckBox, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(double checkProgress READ checkProgress WRITE setCheckProgress)
    Q_PROPERTY(int boxSize READ boxSize WRITE setBoxSize NOTIFY boxSizeChanged)
    Q_PROPERTY(int boxMargin READ boxMargin WRITE setBoxMargin NOTIFY boxMarginChanged)
    Q_PROPERTY(int textGap READ textGap WRITE setTextGap NOTIFY textGapChanged)
    Q_PROPERTY(bool hoverBackgroundEnabled READ hoverBackgroundEnabled WRITE setHoverBackgroundEnabled NOTIFY
                   hoverBackgroundEnabledChanged)
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    explicit CheckBox(QWidget* parent = nullptr);
    ~CheckBox() override;

    double checkProgress() const { return m_checkProgress; }
    int boxSize() const { return m_boxSize; }
    int boxMargin() const { return m_boxMargin; }
    int textGap() const { return m_textGap; }
    bool hoverBackgroundEnabled() const { return m_hoverBackgroundEnabled; }
    // The last focus or input came from the keyboard; gates the focus ring.
    bool keyboardFocus() const { return m_focusCue.active(); }
    QPropertyAnimation* checkAnimation() const { return m_checkAnimation; }

    // Stores without comparing: the animation writes it every frame.
    void setCheckProgress(double progress);
    void setBoxSize(int size);
    void setBoxMargin(int margin);
    void setTextGap(int gap);
    void setHoverBackgroundEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void boxSizeChanged();
    void boxMarginChanged();
    void textGapChanged();
    void hoverBackgroundEnabledChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    // The whole widget takes clicks: the platform style's indicator geometry is not ours.
    bool hitButton(const QPoint& pos) const override;

private:
    double m_checkProgress = 1.0;
    int m_boxSize = 20;
    int m_boxMargin = 8;
    int m_textGap = 8;
    bool m_hoverBackgroundEnabled = false;
    QPropertyAnimation* m_checkAnimation = nullptr;
    KeyboardFocusCue m_focusCue;
};

}  // namespace fluent::basicinput
