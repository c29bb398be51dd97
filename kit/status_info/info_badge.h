/*
 * Declares the badge widget, its display mode and status enums, and the Qt properties for content,
 * colours and geometry. Content setters feed effectiveDisplayMode and badgeSize. Colour setters
 * feed cached colours that painting reads, with a separate disabled pair. The ForTesting accessors
 * return what the next paint will use.
 */
#pragma once

// A small status badge placed on or beside another control: a dot, a circle
// holding an icon glyph, or a pill holding a number. Takes no input.

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::status_info {

class InfoBadge : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    // Auto picks Value, Icon or Dot from the content whenever size or paint needs the mode.
    enum class InfoBadgeDisplayMode { Auto = 0, Dot = 1, Icon = 2, Value = 3 };
    Q_ENUM(InfoBadgeDisplayMode)
    enum class InfoBadgeStatus { Informational = 0, Attention = 1, Caution = 2, Success = 3, Critical = 4 };
    // Informational, Caution, Success and Critical each have their own system colour, and
    // Attention uses the accent colour. A valid custom background replaces them all.
    Q_ENUM(InfoBadgeStatus)

private:
    // Colour properties take an invalid colour to mean the theme colour. Diameters, heights and
    // glyph sizes below 1 are rejected, and negative paddings and insets become 0.
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString iconGlyph READ iconGlyph WRITE setIconGlyph NOTIFY iconGlyphChanged)
    Q_PROPERTY(InfoBadgeDisplayMode displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(InfoBadgeStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(double badgeOpacity READ badgeOpacity WRITE setBadgeOpacity NOTIFY badgeOpacityChanged)
    Q_PROPERTY(QColor customBackgroundColor READ customBackgroundColor WRITE setCustomBackgroundColor NOTIFY
                   customBackgroundColorChanged)
    Q_PROPERTY(QColor customTextColor READ customTextColor WRITE setCustomTextColor NOTIFY customTextColorChanged)
    Q_PROPERTY(Typography::FontRole valueFontRole READ valueFontRole WRITE setValueFontRole NOTIFY valueFontRoleChanged)
    Q_PROPERTY(int beaconDiameter READ beaconDiameter WRITE setBeaconDiameter NOTIFY beaconDiameterChanged)
    Q_PROPERTY(int badgeHeight READ badgeHeight WRITE setBadgeHeight NOTIFY badgeHeightChanged)
    Q_PROPERTY(int valueHorizontalPadding READ valueHorizontalPadding WRITE setValueHorizontalPadding NOTIFY
                   valueHorizontalPaddingChanged)
    Q_PROPERTY(int iconGlyphSize READ iconGlyphSize WRITE setIconGlyphSize NOTIFY iconGlyphSizeChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily WRITE setIconFontFamily NOTIFY iconFontFamilyChanged)
    Q_PROPERTY(int badgeBackgroundInset READ badgeBackgroundInset WRITE setBadgeBackgroundInset NOTIFY
                   badgeBackgroundInsetChanged)
    Q_PROPERTY(QPoint contentOffset READ contentOffset WRITE setContentOffset NOTIFY contentOffsetChanged)

public:
    explicit InfoBadge(QWidget* parent = nullptr);
    ~InfoBadge() override;

    int value() const { return m_value; }
    void setValue(int value);
    QString iconGlyph() const { return m_iconGlyph; }
    void setIconGlyph(const QString& glyph);
    InfoBadgeDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(InfoBadgeDisplayMode mode);
    InfoBadgeStatus status() const { return m_status; }
    void setStatus(InfoBadgeStatus status);
    double badgeOpacity() const { return m_badgeOpacity; }
    void setBadgeOpacity(double opacity);
    QColor customBackgroundColor() const { return m_customBackgroundColor; }
    void setCustomBackgroundColor(const QColor& color);
    QColor customTextColor() const { return m_customTextColor; }
    void setCustomTextColor(const QColor& color);
    Typography::FontRole valueFontRole() const { return m_valueFontRole; }
    void setValueFontRole(Typography::FontRole role);
    int beaconDiameter() const { return m_beaconDiameter; }
    void setBeaconDiameter(int diameter);
    int badgeHeight() const { return m_badgeHeight; }
    void setBadgeHeight(int height);
    int valueHorizontalPadding() const { return m_valueHorizontalPadding; }
    void setValueHorizontalPadding(int padding);
    int iconGlyphSize() const { return m_iconGlyphSize; }
    void setIconGlyphSize(int size);
    QString iconFontFamily() const { return m_iconFontFamily; }
    void setIconFontFamily(const QString& family);
    int badgeBackgroundInset() const { return m_badgeBackgroundInset; }
    void setBadgeBackgroundInset(int inset);
    QPoint contentOffset() const { return m_contentOffset; }
    void setContentOffset(const QPoint& offset);

    // Public so the accessibility interface can ask whether a number is shown.
    InfoBadgeDisplayMode effectiveDisplayMode() const;
    // The content's natural size; the widget may be larger, with the badge centred in it.
    QSize badgeSize() const;
    // Empty without a number; no cap and no abbreviation.
    QString valueText() const;
    // The font of the value role at normal weight.
    QFont valueFont() const;

    // The painted background: the badge rectangle less the (clamped) inset.
    QRectF backgroundRectForTesting() const;
    // Fill and content colours as the next paint uses them.
    QColor backgroundColorForTesting() const;
    QColor foregroundColorForTesting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void valueChanged(int value);
    void iconGlyphChanged(const QString& glyph);
    void displayModeChanged(fluent::status_info::InfoBadge::InfoBadgeDisplayMode mode);
    void statusChanged(fluent::status_info::InfoBadge::InfoBadgeStatus status);
    void badgeOpacityChanged(double opacity);
    void customBackgroundColorChanged(const QColor& color);
    void customTextColorChanged(const QColor& color);
    void valueFontRoleChanged(Typography::FontRole role);
    void beaconDiameterChanged(int diameter);
    void badgeHeightChanged(int height);
    void valueHorizontalPaddingChanged(int padding);
    void iconGlyphSizeChanged(int size);
    void iconFontFamilyChanged(const QString& family);
    void badgeBackgroundInsetChanged(int inset);
    void contentOffsetChanged(const QPoint& offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshColors();
    void notifyAccessibleValue();
    QRectF badgeRect() const;
    void drawCenteredText(QPainter* painter, const QRectF& rect, const QFont& font, const QString& text,
                          const QColor& color) const;

    // -1 means no number; setValue maps every negative input to it.
    int m_value = -1;
    QString m_iconGlyph;
    InfoBadgeDisplayMode m_displayMode = InfoBadgeDisplayMode::Auto;
    // The default status, which paints with the theme accent.
    InfoBadgeStatus m_status = InfoBadgeStatus::Attention;
    double m_badgeOpacity = 1.0;
    QColor m_customBackgroundColor;
    QColor m_customTextColor;
    Typography::FontRole m_valueFontRole = Typography::FontRole::Caption;
    // Side of a Dot badge in pixels.
    int m_beaconDiameter = 4;
    // Height of Icon and Value badges, and the minimum width of a Value pill.
    int m_badgeHeight = 16;
    // Added once to the number's width; the text is centred, so about half of it falls on each
    // side.
    int m_valueHorizontalPadding = 8;
    int m_iconGlyphSize = 10;
    // While the family equals this value, painting uses drawIconGlyph; any other family is drawn
    // as plain text.
    QString m_iconFontFamily = QString::fromLatin1(kIconFontFamily);
    int m_badgeBackgroundInset = 0;
    // Shifts icon and number content while the background stays put.
    QPoint m_contentOffset;
    // Cached by refreshColors; painting uses these while enabled and the disabled pair otherwise.
    QColor m_badgeBackground;
    QColor m_badgeForeground;
    QColor m_disabledBackground;
    QColor m_disabledForeground;
};

}  // namespace fluent::status_info
