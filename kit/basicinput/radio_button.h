#pragma once

// The kit's radio button: a round box with an accent fill and a dot that grows
// in when the user selects it, in the same colours as the check box.

#include <QFont>
#include <QRadioButton>

#include "kit/core/fluent_element.h"
#include "kit/core/keyboard_focus.h"
#include "kit/core/qml_plus.h"

class QPropertyAnimation;

namespace fluent::basicinput {

class RadioButton : public QRadioButton, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(double checkProgress READ checkProgress WRITE setCheckProgress)
    Q_PROPERTY(double dotScale READ dotScale WRITE setDotScale)
    Q_PROPERTY(int circleSize READ circleSize WRITE setCircleSize NOTIFY circleSizeChanged)
    Q_PROPERTY(int textGap READ textGap WRITE setTextGap NOTIFY textGapChanged)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont NOTIFY textFontChanged)
public:
    explicit RadioButton(const QString& text, QWidget* parent = nullptr);
    explicit RadioButton(QWidget* parent = nullptr);
    ~RadioButton() override;

    double checkProgress() const { return m_checkProgress; }
    double dotScale() const { return m_dotScale; }
    int circleSize() const { return m_circleSize; }
    int textGap() const { return m_textGap; }
    QFont textFont() const { return m_textFont; }
    bool keyboardFocus() const { return m_focusCue.active(); }
    QPropertyAnimation* checkAnimation() const { return m_checkAnimation; }

    // Stores without comparing: the animation writes it every frame.
    void setCheckProgress(double progress);
    void setDotScale(double scale);
    void setCircleSize(int size);
    void setTextGap(int gap);
    void setTextFont(const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Space between the circle and the leading edge, and after the text.
    static constexpr int kEdgeMargin = 8;

signals:
    void circleSizeChanged();
    void textGapChanged();
    void textFontChanged();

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
    double m_dotScale = 1.0;
    int m_circleSize = 20;
    int m_textGap = 8;
    QFont m_textFont;
    QPropertyAnimation* m_checkAnimation = nullptr;
    KeyboardFocusCue m_focusCue;
};

}  // namespace fluent::basicinput
