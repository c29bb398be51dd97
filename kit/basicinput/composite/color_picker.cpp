/*
 * Implements the colour picker widget, its three painted parts and the hex text helpers. The
 * spectrum and hue bar turn pointer and arrow-key input into fractions and pass them to
 * setSaturationValue or setHue. Those rebuild a QColor from the stored hue, saturation and value
 * and hand it to setColor, the only place m_color is assigned. setColor rederives HSV where the
 * colour still defines it, rewrites every field and slider through syncEditors, raises the
 * accessibility notifications and emits colorChanged. Text fields feed back only on Return, and
 * sliders only while m_updating is clear, so writes made by syncEditors never loop back into
 * setColor.
 */
#include "kit/basicinput/composite/color_picker.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/composite/color_picker_accessible.h"
#include "kit/basicinput/slider/slider.h"
#include "kit/core/anchor_layout.h"
#include "kit/core/painting.h"
#include "kit/textfields/label.h"
#include "kit/textfields/line_edit.h"

namespace fluent::basicinput {

namespace {

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// Adds 1 to both sides because qFuzzyCompare treats any nonzero value against exactly 0 as
// different. With the offset, 0.0 against 1e-13 becomes 1.0 against 1.0000000000001 and counts as
// unchanged, so the notifications that use this fire only for real moves.
bool fuzzyChanged(double before, double after) {
    return !qFuzzyCompare(before + 1.0, after + 1.0);
}

}  // namespace

// Pads each channel to two hex digits and then upper-cases. For example, QColor(255, 0, 16, 128)
// gives "#FF001080" with alpha and "#FF0010" without.
QString detail::colorHexText(const QColor& c, bool withAlpha) {
    QString text = QStringLiteral("#%1%2%3")
                       .arg(c.red(), 2, 16, QLatin1Char('0'))
                       .arg(c.green(), 2, 16, QLatin1Char('0'))
                       .arg(c.blue(), 2, 16, QLatin1Char('0'));
    if (withAlpha) text += QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

QColor detail::parseColorHex(const QString& input) {
    QString text = input;
    if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
    if (text.size() != 6 && text.size() != 8) return QColor();
    // Alpha defaults to 255, so six digits give an opaque colour. The loop reads size/2 pairs,
    // three or four. "#12AB34" gives (18, 171, 52, 255), while "#ABC" fails the length check and
    // yields an invalid colour, which callers test with isValid.
    int channels[4] = {0, 0, 0, 255};
    for (int i = 0; i < int(text.size()) / 2; ++i) {
        bool ok = false;
        channels[i] = text.mid(i * 2, 2).toInt(&ok, 16);
        // A pair that is not hexadecimal rejects the whole text rather than leaving a partial
        // colour.
        if (!ok) return QColor();
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

// ---- pick areas --------------------------------------------------------------

ColorPickArea::ColorPickArea(ColorPicker* picker, Qt::CursorShape restCursor)
    : QWidget(picker), m_picker(picker), m_restCursor(restCursor) {
    // Mouse tracking delivers moves with no button held, which is why mouseMoveEvent checks for
    // the left button. Strong focus lets the subclasses' key handlers receive arrow keys.
    setAttribute(Qt::WA_MouseTracking);
    setCursor(restCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorPickArea::mousePressEvent(QMouseEvent* event) {
    // The cursor is hidden during the drag so only the painted marker shows the pick. Release
    // restores the shape given at construction.
    setCursor(Qt::BlankCursor);
    pickAt(event->position());
}

void ColorPickArea::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton)) pickAt(event->position());
}

void ColorPickArea::mouseReleaseEvent(QMouseEvent*) {
    setCursor(m_restCursor);
}

// ---- spectrum ----------------------------------------------------------------

ColorSpectrumWidget::ColorSpectrumWidget(ColorPicker* picker) : ColorPickArea(picker, Qt::CrossCursor) {}

void ColorSpectrumWidget::paintEvent(QPaintEvent*) {
    if (!m_picker) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel. pickAt uses the same inset rectangle, so a click maps to the point where
    // the marker is drawn.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double c = m_picker->radiusTokens().control;
    QPainterPath clip;
    clip.addRoundedRect(r, c, c);
    p.setClipPath(clip);
    // White to the pure hue across, then a transparent-to-black overlay downwards. A point at
    // fraction x across and y down therefore shows saturation x and value 1 − y, the mapping that
    // pickAt inverts.
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(float(m_picker->hue()), 1.0f, 1.0f, 1.0f));
    p.fillRect(r, across);
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(r, down);
    // With clipping off, the 6-pixel ring is drawn whole even when it overhangs the rounded edge
    // at saturation or value 0 or 1.
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF marker(r.left() + r.width() * m_picker->saturation(), r.top() + r.height() * (1 - m_picker->value()));
    p.drawEllipse(marker, 6, 6);
}

void ColorSpectrumWidget::pickAt(const QPointF& pt) {
    if (!m_picker) return;
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Positions outside the field clamp to its edges, so a drag past the border pins there. In a
    // 202-pixel-wide widget the field spans x 1..201, and a click at x 101 gives saturation 0.5.
    const double s = clamp01((pt.x() - r.left()) / r.width());
    const double v = 1.0 - clamp01((pt.y() - r.top()) / r.height());
    m_picker->setSaturationValue(s, v);
    update();
}

void ColorSpectrumWidget::keyPressEvent(QKeyEvent* event) {
    if (!m_picker) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift moves 5% per press instead of 1%. Up raises value because value grows towards the top
    // of the field. Unhandled keys go to QWidget::keyPressEvent, which ignores them so they
    // propagate.
    const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? 0.05 : 0.01;
    double s = m_picker->saturation();
    double v = m_picker->value();
    switch (event->key()) {
        case Qt::Key_Left:
            s -= step;
            break;
        case Qt::Key_Right:
            s += step;
            break;
        case Qt::Key_Up:
            v += step;
            break;
        case Qt::Key_Down:
            v -= step;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    m_picker->setSaturationValue(clamp01(s), clamp01(v));
    event->accept();
}

// ---- hue bar -----------------------------------------------------------------

HueBarWidget::HueBarWidget(ColorPicker* picker) : ColorPickArea(picker, Qt::ArrowCursor) {}

void HueBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Seven stops at hue 0, 1/6 … 1. Hue 1 is red again, so both ends match. The gradient is
    // painted even without a picker; only the marker line needs one.
    for (int k = 0; k <= 6; ++k) g.setColorAt(k / 6.0, QColor::fromHsvF(float(k / 6.0), 1.0f, 1.0f, 1.0f));
    p.fillRect(r, g);
    if (!m_picker) return;
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double y = r.top() + r.height() * m_picker->hue();
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

void HueBarWidget::pickAt(const QPointF& pt) {
    if (!m_picker) return;
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Hue is the clamped fraction of the way down the inset bar, so a drag above or below it gives
    // 0 or 1.
    m_picker->setHue(clamp01((pt.y() - r.top()) / r.height()));
    update();
}

void HueBarWidget::keyPressEvent(QKeyEvent* event) {
    if (!m_picker) {
        QWidget::keyPressEvent(event);
        return;
    }
    // One press moves one degree on the 0–359 scale the accessible interface reports, that is
    // 1/359 of the range. Shift moves ten degrees.
    const double step = (event->modifiers().testFlag(Qt::ShiftModifier) ? 10.0 : 1.0) / 359.0;
    double h = m_picker->hue();
    switch (event->key()) {
        case Qt::Key_Home:
            m_picker->setHue(0);
            event->accept();
            return;
        case Qt::Key_End:
            m_picker->setHue(1);
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            h -= step;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            h += step;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    while (h < 0) h += 1;
    while (h > 1) h -= 1;
    m_picker->setHue(h);
    event->accept();
}

// ---- preview pane --------------------------------------------------------------

ColorPreviewPaneWidget::ColorPreviewPaneWidget(ColorPicker* picker) : QWidget(picker), m_picker(picker) {}

void ColorPreviewPaneWidget::paintEvent(QPaintEvent*) {
    if (!m_picker) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr int kSquare = 6;
    // 6-pixel checkerboard under the swatch, so a translucent colour shows the pattern through it.
    // Squares at the right and bottom edges are cut off by the widget bounds.
    for (int j = 0; j * kSquare < height(); ++j) {
        for (int i = 0; i * kSquare < width(); ++i)
            p.fillRect(i * kSquare, j * kSquare, kSquare, kSquare, (i + j) % 2 ? QColor(224, 224, 224) : Qt::white);
    }
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The colour is filled with its own alpha over the checkerboard and then outlined with a faint
    // border.
    p.fillRect(inner, m_picker->color());
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(inner);
}

// ---- picker --------------------------------------------------------------------

ColorPicker::ColorPicker(QWidget* parent) : QWidget(parent) {
    // Installed before any child exists. The factory recognises children by the object names set
    // in buildChildren.
    detail::installColorPickerAccessibleFactory();
    buildChildren();
    // m_color starts invalid, so white always differs from it and setColor runs in full, filling
    // every editor. White has no hue, so hue stays 0, saturation becomes 0 and value 1.
    setColor(QColor(255, 255, 255, 255));
}

ColorPicker::~ColorPicker() = default;

void ColorPicker::buildChildren() {
    // m is the outer margin, g the gap between the picking parts and the panels, and r the spacing
    // inside each column and row.
    const SpacingTokens sp = spacingTokens();
    const int m = sp.spacing2;
    const int g = sp.spacing9;
    const int r = sp.spacing8;
    auto* layout = new AnchorLayout(this);

    // Puts a field in a row with a 48-pixel label and lets the field take the remaining width. The
    // field is reparented into the row, and the row is returned so the alpha rows can be hidden
    // later.
    auto row = [r](QWidget* parent, QVBoxLayout* column, const QString& label, QWidget* field) {
        auto* rowWidget = new QWidget(parent);
        auto* h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(r);
        auto* l = new textfields::Label(label, rowWidget);
        l->setTextColorRole(1);
        l->setFixedWidth(48);
        h->addWidget(l);
        field->setParent(rowWidget);
        h->addWidget(field, 1);
        column->addWidget(rowWidget);
        return rowWidget;
    };

    auto* inputs = new QWidget(this);
    inputs->setObjectName(QStringLiteral("ColorPicker.InputsPanel"));
    auto* inputsColumn = new QVBoxLayout(inputs);
    inputsColumn->setContentsMargins(0, 0, 0, 0);
    inputsColumn->setSpacing(r);
    // Editors are created without a parent because row reparents them. The accessible name drops
    // the label's last character, so "Red:" becomes "Red". The validator is parented to its editor
    // and is deleted with it. Values are applied only on Return: by handleHexEdited for the hex
    // field and by handleChannelEdited for the others.
    auto field = [this](const QString& label, QValidator* validator, bool hex) {
        auto* e = new textfields::LineEdit;
        e->setClearButtonEnabled(false);
        e->setAccessibleName(label.left(label.size() - 1));
        validator->setParent(e);
        e->setValidator(validator);
        connect(e, &QLineEdit::returnPressed, this,
                hex ? &ColorPicker::handleHexEdited : &ColorPicker::handleChannelEdited);
        return e;
    };
    const QString hexLabel = tr("Hex:");
    // The validator accepts an optional '#' and up to eight digits so partial input can be typed.
    // On Return, parseColorHex rejects any length other than 6 or 8, and handleHexEdited then
    // restores the field, so "#ABC" reverts to the current colour's hex.
    m_hexEdit = field(
        hexLabel, new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^#?[0-9A-Fa-f]{0,8}$"))), true);
    row(inputs, inputsColumn, hexLabel, m_hexEdit);
    const QString red = tr("Red:"), green = tr("Green:"), blue = tr("Blue:"), alpha = tr("Alpha:");
    m_redEdit = field(red, new QIntValidator(0, 255), false);
    row(inputs, inputsColumn, red, m_redEdit);
    m_greenEdit = field(green, new QIntValidator(0, 255), false);
    row(inputs, inputsColumn, green, m_greenEdit);
    m_blueEdit = field(blue, new QIntValidator(0, 255), false);
    row(inputs, inputsColumn, blue, m_blueEdit);
    m_alphaEdit = field(alpha, new QIntValidator(0, 255), false);
    m_alphaEdit->setAccessibleName(tr("Alpha"));
    m_alphaInputRow = row(inputs, inputsColumn, alpha, m_alphaEdit);

    // Panels stack from the bottom up. The inputs sit on the bottom margin and the sliders above
    // them. The spectrum, hue bar and preview fill the space above the sliders, chained right to
    // left from the right margin.
    Anchors inputAnchors;
    inputAnchors.left = AnchorLine(this, AnchorEdge::Left, m);
    inputAnchors.right = AnchorLine(this, AnchorEdge::Right, -m);
    inputAnchors.bottom = AnchorLine(this, AnchorEdge::Bottom, -m);
    layout->addWidget(inputs, inputAnchors);

    auto* sliders = new QWidget(this);
    sliders->setObjectName(QStringLiteral("ColorPicker.SlidersPanel"));
    auto* slidersColumn = new QVBoxLayout(sliders);
    slidersColumn->setContentsMargins(0, 0, 0, 0);
    slidersColumn->setSpacing(r);
    // Brightness is the HSV value as a percentage, 0..100. Alpha uses the raw 0..255 channel.
    m_brightnessSlider = new Slider(Qt::Horizontal);
    m_brightnessSlider->setAccessibleName(tr("Brightness"));
    m_brightnessSlider->setRange(0, 100);
    m_brightnessSlider->setValue(100);
    connect(m_brightnessSlider, &QSlider::valueChanged, this, &ColorPicker::onBrightnessChanged);
    row(sliders, slidersColumn, tr("Value:"), m_brightnessSlider);
    m_alphaSlider = new Slider(Qt::Horizontal);
    m_alphaSlider->setAccessibleName(tr("Alpha"));
    m_alphaSlider->setRange(0, 255);
    m_alphaSlider->setValue(255);
    connect(m_alphaSlider, &QSlider::valueChanged, this, &ColorPicker::onAlphaChanged);
    m_alphaSliderRow = row(sliders, slidersColumn, alpha, m_alphaSlider);

    Anchors sliderAnchors;
    sliderAnchors.left = AnchorLine(this, AnchorEdge::Left, m);
    sliderAnchors.right = AnchorLine(this, AnchorEdge::Right, -m);
    sliderAnchors.bottom = AnchorLine(inputs, AnchorEdge::Top, -g);
    layout->addWidget(sliders, sliderAnchors);

    m_previewPane = new ColorPreviewPaneWidget(this);
    m_previewPane->setObjectName(QStringLiteral("ColorPicker.PreviewPane"));
    m_previewPane->setFixedWidth(28);
    m_previewPane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Anchors previewAnchors;
    previewAnchors.right = AnchorLine(this, AnchorEdge::Right, -m);
    previewAnchors.top = AnchorLine(this, AnchorEdge::Top, m);
    previewAnchors.bottom = AnchorLine(sliders, AnchorEdge::Top, -g);
    layout->addWidget(m_previewPane, previewAnchors);

    m_hueBar = new HueBarWidget(this);
    m_hueBar->setObjectName(QStringLiteral("ColorPicker.HueBar"));
    m_hueBar->setFixedWidth(24);
    Anchors hueAnchors;
    hueAnchors.right = AnchorLine(m_previewPane, AnchorEdge::Left, -g);
    hueAnchors.top = AnchorLine(this, AnchorEdge::Top, m);
    hueAnchors.bottom = AnchorLine(sliders, AnchorEdge::Top, -g);
    layout->addWidget(m_hueBar, hueAnchors);

    m_spectrum = new ColorSpectrumWidget(this);
    m_spectrum->setObjectName(QStringLiteral("ColorPicker.Spectrum"));
    m_spectrum->setMinimumSize(200, 160);
    m_spectrum->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Anchors spectrumAnchors;
    spectrumAnchors.left = AnchorLine(this, AnchorEdge::Left, m);
    spectrumAnchors.right = AnchorLine(m_hueBar, AnchorEdge::Left, -g);
    spectrumAnchors.top = AnchorLine(this, AnchorEdge::Top, m);
    spectrumAnchors.bottom = AnchorLine(sliders, AnchorEdge::Top, -g);
    layout->addWidget(m_spectrum, spectrumAnchors);

    onThemeChanged();
}

int ColorPicker::alpha255() const {
    // An invalid colour counts as opaque. The HSV setters use this to carry the current alpha into
    // the colour they build.
    return m_color.isValid() ? m_color.alpha() : 255;
}

void ColorPicker::setColor(const QColor& c) {
    // Equal colours return with nothing repainted, notified or emitted. This is why setHue and
    // setSaturationValue repaint and notify themselves.
    if (c == m_color) return;
    const double oldHue = m_hue, oldSat = m_saturation, oldValue = m_value;
    m_color = c;
    float h = 0, s = 0, v = 0;
    // QColor reports hue −1 for a grey, so the stored hue is kept. Saturation is kept when value
    // is about 0. Setting (128, 128, 128) after pure red keeps hue 0, sets saturation 0 and sets
    // value to about 0.502. Setting black keeps both hue and saturation.
    c.getHsvF(&h, &s, &v);
    if (h >= 0) m_hue = h;
    if (std::fabs(v) > 1e-5) m_saturation = s;
    m_value = v;
    syncEditors();
    // The guard ends the method if the picker was destroyed while the notification ran.
    QPointer<ColorPicker> self(this);
    detail::notifyColorPickerValueChanged(this);
    if (!self) return;
    // Compared with the values from before this call, so the hue bar and spectrum are told only
    // about the parts that moved.
    if (fuzzyChanged(oldHue, m_hue)) detail::notifyHueBarValueChanged(m_hueBar);
    if (fuzzyChanged(oldSat, m_saturation) || fuzzyChanged(oldValue, m_value))
        detail::notifySpectrumValueChanged(m_spectrum);
    if (self) emit colorChanged(m_color);
}

void ColorPicker::setHue(double hue) {
    // The old hue is saved here because m_hue is updated before setColor runs. setColor's own
    // comparison therefore sees no hue change, and this method sends the hue-bar notification
    // itself. If the rebuilt colour equals the current one, setColor returns early, and the
    // explicit update below is what repaints the spectrum in the new hue.
    const double before = m_hue;
    m_hue = clamp01(hue);
    QPointer<ColorPicker> self(this);
    setColor(QColor::fromHsvF(float(m_hue), float(m_saturation), float(m_value), float(alpha255() / 255.0)));
    if (!self) return;
    if (fuzzyChanged(before, m_hue)) detail::notifyHueBarValueChanged(m_hueBar);
    m_spectrum->update();
}

void ColorPicker::setSaturationValue(double saturation, double value) {
    // Same pattern as setHue. The old pair is saved because setColor compares against values
    // already overwritten here and would report no change.
    const double beforeS = m_saturation, beforeV = m_value;
    m_saturation = clamp01(saturation);
    m_value = clamp01(value);
    QPointer<ColorPicker> self(this);
    setColor(QColor::fromHsvF(float(m_hue), float(m_saturation), float(m_value), float(alpha255() / 255.0)));
    if (self && (fuzzyChanged(beforeS, m_saturation) || fuzzyChanged(beforeV, m_value)))
        detail::notifySpectrumValueChanged(m_spectrum);
}

void ColorPicker::onBrightnessChanged(int n) {
    // m_updating is set while syncEditors moves the slider, so that echo is ignored. A user move
    // to 50 sets value 0.5 and rebuilds the colour with the current hue, saturation and alpha.
    if (m_updating) return;
    const double before = m_value;
    m_value = clamp01(n / 100.0);
    QPointer<ColorPicker> self(this);
    setColor(QColor::fromHsvF(float(m_hue), float(m_saturation), float(m_value), float(alpha255() / 255.0)));
    if (self && fuzzyChanged(before, m_value)) detail::notifySpectrumValueChanged(m_spectrum);
}

void ColorPicker::onAlphaChanged(int n) {
    if (m_updating) return;
    // Only the alpha of the current colour changes; the colour channels stay as they are.
    QColor c = m_color;
    c.setAlpha(std::clamp(n, 0, 255));
    setColor(c);
}

void ColorPicker::syncEditors() {
    // m_updating stays set while the editors are written, so the sliders' valueChanged handlers do
    // not feed the written values back into setColor.
    m_updating = true;
    if (m_redEdit && m_greenEdit && m_blueEdit && m_alphaEdit) {
        m_redEdit->setText(QString::number(m_color.red()));
        m_greenEdit->setText(QString::number(m_color.green()));
        m_blueEdit->setText(QString::number(m_color.blue()));
        m_alphaEdit->setText(QString::number(m_color.alpha()));
    }
    if (m_hexEdit) m_hexEdit->setText(detail::colorHexText(m_color, m_alphaEnabled));
    // Rounded to the slider's percentage scale: a value of 0.502 shows as 50.
    if (m_brightnessSlider) m_brightnessSlider->setValue(int(std::lround(m_value * 100)));
    if (m_alphaSlider) m_alphaSlider->setValue(m_color.alpha());
    if (m_spectrum) m_spectrum->update();
    if (m_hueBar) m_hueBar->update();
    if (m_previewPane) m_previewPane->update();
    m_updating = false;
}

void ColorPicker::handleHexEdited() {
    if (m_updating || !m_hexEdit) return;
    // Text that does not parse restores every editor to the current colour instead of staying in
    // the field.
    const QColor c = detail::parseColorHex(m_hexEdit->text().trimmed());
    if (c.isValid())
        setColor(c);
    else
        syncEditors();
}

void ColorPicker::handleChannelEdited() {
    if (m_updating || !m_redEdit || !m_greenEdit || !m_blueEdit || !m_alphaEdit) return;
    // An empty or non-numeric field reads as 0, and out-of-range numbers clamp to 0..255. With
    // alpha disabled the result is opaque, so fields 255, 128 and 0 give QColor(255, 128, 0, 255).
    auto channel = [](const textfields::LineEdit* e) { return std::clamp(e->text().toInt(nullptr, 10), 0, 255); };
    const int a = m_alphaEnabled ? channel(m_alphaEdit) : 255;
    setColor(QColor(channel(m_redEdit), channel(m_greenEdit), channel(m_blueEdit), a));
}

void ColorPicker::setAlphaEnabled(bool enabled) {
    if (enabled == m_alphaEnabled) return;
    m_alphaEnabled = enabled;
    // Hiding the rows leaves the stored alpha unchanged. syncEditors switches the hex field
    // between six and eight digits. The notifications report the new value text and the changed
    // set of visible children.
    m_alphaSliderRow->setVisible(enabled);
    m_alphaInputRow->setVisible(enabled);
    syncEditors();
    QPointer<ColorPicker> self(this);
    detail::notifyColorPickerValueChanged(this);
    if (self) accessibility::detail::notifyObjectReorder(this);
    if (self) emit alphaEnabledChanged(enabled);
}

void ColorPicker::onThemeChanged() {
    // Labels are themed before the font is set, then every editor, slider and painted part.
    // syncEditors then rewrites the current values into the fields.
    const QFont font = typographyFont(typography(Typography::FontRole::Body));
    for (textfields::Label* label : findChildren<textfields::Label*>()) label->onThemeChanged();
    setFont(font);
    for (textfields::LineEdit* e : {m_hexEdit, m_redEdit, m_greenEdit, m_blueEdit, m_alphaEdit})
        if (e) e->onThemeChanged();
    if (m_brightnessSlider) m_brightnessSlider->onThemeChanged();
    if (m_alphaSlider) m_alphaSlider->onThemeChanged();
    if (m_spectrum) m_spectrum->update();
    if (m_hueBar) m_hueBar->update();
    if (m_previewPane) m_previewPane->update();
    syncEditors();
    update();
}

}  // namespace fluent::basicinput
