#pragma once

// The kit's smallest widget: one icon of the kit icon font, square, in a colour
// and an optional clockwise rotation. Takes no input.

#include <QColor>
#include <QString>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent {

class FontIcon : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(int iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
public:
    explicit FontIcon(const QString& glyph, QWidget* parent = nullptr);
    explicit FontIcon(QWidget* parent = nullptr);
    ~FontIcon() override;

    QString glyph() const { return m_glyph; }
    void setGlyph(const QString& glyph);
    int iconSize() const { return m_iconSize; }
    void setIconSize(int size);
    // Invalid: the theme's text colour (disabled text when the widget is disabled).
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override { update(); }

signals:
    void glyphChanged(const QString& glyph);
    void iconSizeChanged(int size);
    void colorChanged(const QColor& color);
    void rotationChanged(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_glyph;
    int m_iconSize = 16;
    QColor m_color;
    double m_rotation = 0.0;
};

}  // namespace fluent
