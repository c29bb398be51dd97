#pragma once

// The kit's colour editor: a saturation/value field, a hue bar, a preview
// swatch, brightness and alpha sliders and fields for the hexadecimal form and
// each channel. Every edit ends in setColor. Hue, saturation and value are
// kept beside the colour, so a grey keeps its hue and black keeps hue and
// saturation (dragging the brightness to 0 and back returns to the same colour).

#include <QColor>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::textfields {
class LineEdit;
}

namespace fluent::basicinput {

class ColorPicker;
class Slider;

// A field the pointer picks from: pressing hides the cursor and picks,
// dragging with the left button keeps picking, releasing shows the cursor again.
class ColorPickArea : public QWidget {
public:
    ColorPickArea(ColorPicker* picker, Qt::CursorShape restCursor);

protected:
    virtual void pickAt(const QPointF& p) = 0;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    ColorPicker* m_picker;

private:
    Qt::CursorShape m_restCursor;
};

// The saturation (x) / value (y) field.
class ColorSpectrumWidget : public ColorPickArea {
public:
    explicit ColorSpectrumWidget(ColorPicker* picker);

protected:
    void pickAt(const QPointF& p) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The vertical hue bar, red at both ends.
class HueBarWidget : public ColorPickArea {
public:
    explicit HueBarWidget(ColorPicker* picker);

protected:
    void pickAt(const QPointF& p) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The swatch over a checkerboard.
class ColorPreviewPaneWidget : public QWidget {
public:
    explicit ColorPreviewPaneWidget(ColorPicker* picker);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorPicker* m_picker;
};

class ColorPicker : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool alphaEnabled READ alphaEnabled WRITE setAlphaEnabled NOTIFY alphaEnabledChanged)
public:
    explicit ColorPicker(QWidget* parent = nullptr);
    ~ColorPicker() override;

    QColor color() const { return m_color; }
    bool alphaEnabled() const { return m_alphaEnabled; }
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

    void setColor(const QColor& color);
    void setAlphaEnabled(bool enabled);
    // Fractions, clamped to 0..1.
    void setHue(double hue);
    void setSaturationValue(double saturation, double value);

    textfields::LineEdit* hexEdit() const { return m_hexEdit; }
    textfields::LineEdit* redEdit() const { return m_redEdit; }
    textfields::LineEdit* greenEdit() const { return m_greenEdit; }
    textfields::LineEdit* blueEdit() const { return m_blueEdit; }
    textfields::LineEdit* alphaEdit() const { return m_alphaEdit; }
    Slider* brightnessSlider() const { return m_brightnessSlider; }
    Slider* alphaSlider() const { return m_alphaSlider; }
    QWidget* spectrum() const { return m_spectrum; }
    QWidget* hueBar() const { return m_hueBar; }
    QWidget* previewPane() const { return m_previewPane; }
    QWidget* alphaSliderRow() const { return m_alphaSliderRow; }
    QWidget* alphaInputRow() const { return m_alphaInputRow; }

    void onThemeChanged() override;

public slots:
    void handleChannelEdited();
    void handleHexEdited();

signals:
    void colorChanged(const QColor& color);
    void alphaEnabledChanged(bool enabled);

private:
    void buildChildren();
    void syncEditors();
    void onBrightnessChanged(int value);
    void onAlphaChanged(int value);
    int alpha255() const;

    QColor m_color;
    bool m_alphaEnabled = true;
    double m_hue = 0.0;
    double m_saturation = 0.0;
    double m_value = 1.0;
    ColorSpectrumWidget* m_spectrum = nullptr;
    HueBarWidget* m_hueBar = nullptr;
    ColorPreviewPaneWidget* m_previewPane = nullptr;
    Slider* m_brightnessSlider = nullptr;
    Slider* m_alphaSlider = nullptr;
    QWidget* m_alphaSliderRow = nullptr;
    QWidget* m_alphaInputRow = nullptr;
    textfields::LineEdit* m_redEdit = nullptr;
    textfields::LineEdit* m_greenEdit = nullptr;
    textfields::LineEdit* m_blueEdit = nullptr;
    textfields::LineEdit* m_alphaEdit = nullptr;
    textfields::LineEdit* m_hexEdit = nullptr;
    bool m_updating = false;
};

namespace detail {
// "#RRGGBB", or "#RRGGBBAA" with alpha; upper-case digits.
QString colorHexText(const QColor& color, bool withAlpha);
// 6 or 8 hexadecimal digits after an optional '#'; an invalid colour otherwise.
QColor parseColorHex(const QString& text);
}  // namespace detail

}  // namespace fluent::basicinput
