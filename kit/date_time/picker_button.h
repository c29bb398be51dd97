#pragma once

// What the date and time pickers share as buttons: the flyout's lifecycle and
// the drop-down state, the locale, the footer's accessible names, the cells'
// placeholders and alignments, the opening keys and the painted face. Fields
// are passed as the value of the picker's own field enum.

#include <QLocale>
#include <QPointer>

#include "kit/basicinput/button.h"

namespace fluent::date_time::detail {

class PickerFlyout;

class PickerButton : public basicinput::Button {
    Q_OBJECT
    Q_PROPERTY(bool dropDownOpen READ dropDownOpen NOTIFY dropDownOpenChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString confirmButtonAccessibleName READ confirmButtonAccessibleName WRITE setConfirmButtonAccessibleName
                   NOTIFY confirmButtonAccessibleNameChanged)
    Q_PROPERTY(QString cancelButtonAccessibleName READ cancelButtonAccessibleName WRITE setCancelButtonAccessibleName
                   NOTIFY cancelButtonAccessibleNameChanged)

public:
    struct FieldRect {
        int field = 0;
        QRect rect;
        bool operator==(const FieldRect&) const = default;
    };

    ~PickerButton() override;

    bool dropDownOpen() const { return m_dropDownOpen; }
    QLocale locale() const { return QWidget::locale(); }
    QString confirmButtonAccessibleName() const { return m_confirmButtonAccessibleName; }
    QString cancelButtonAccessibleName() const { return m_cancelButtonAccessibleName; }

    QList<FieldRect> fieldRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

public slots:
    void setLocale(const QLocale& locale);
    void setConfirmButtonAccessibleName(const QString& name);
    void setCancelButtonAccessibleName(const QString& name);
    void openPicker();
    void closePicker();

signals:
    void localeChanged(const QLocale& locale);
    void confirmButtonAccessibleNameChanged(const QString& name);
    void cancelButtonAccessibleNameChanged(const QString& name);
    void dropDownOpenChanged(bool open);

protected:
    PickerButton(QWidget* parent, const QString& objectName, int minimumWidth);

    // Shown fields in order.
    virtual QList<int> shownFields() const = 0;
    virtual int shownFieldWidth(int field) const = 0;
    virtual bool hasSelection() const = 0;
    // A cell's text on the face: the selected value, else the placeholder.
    virtual QString cellText(int field) const = 0;
    virtual PickerFlyout* createFlyout() = 0;

    // Closes and deletes the flyout at once; the picker's destructor calls it.
    void destroyFlyout();
    void setDropDownOpen(bool open);
    void reopenIfOpen();

    QString placeholderAt(int field) const;
    // Whether the text changed.
    bool setPlaceholderAt(int field, const QString& text);
    Qt::Alignment alignmentAt(int field) const;
    void setAlignmentAt(int field, Qt::Alignment alignment);

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    QPointer<PickerFlyout> m_flyout;

private:
    static constexpr int kFieldCount = 3;

    int m_minimumWidth;
    bool m_dropDownOpen = false;
    QLocale m_cachedLocale;
    QString m_confirmButtonAccessibleName;
    QString m_cancelButtonAccessibleName;
    QString m_placeholders[kFieldCount];
    int m_alignments[kFieldCount] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter};
};

}  // namespace fluent::date_time::detail
