#pragma once

// The auto-suggest box's drop-down: a flyout holding a kit list of the
// suggestions, at most six rows high, that never takes the keyboard focus
// from the box.

#include <QStyledItemDelegate>
#include <functional>

#include "kit/core/typography.h"
#include "kit/dialogs_flyouts/flyout.h"

class QStringListModel;

namespace fluent {
class FluentElement;
}

namespace fluent::collections {
class ListView;
}

namespace fluent::textfields {

class AutoSuggestBox;

// One suggestion row: a rounded highlight when selected or hovered and the
// text optically centred.
class AutoSuggestItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AutoSuggestItemDelegate(const FluentElement* themeSource, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Typography::FontRole fontRole = Typography::FontRole::Body;
    int itemHeight = 40;

private:
    const FluentElement* m_themeSource;
};

class SuggestionListPopup : public dialogs_flyouts::Flyout {
    Q_OBJECT
public:
    static constexpr int kMaxVisibleRows = 6;

    explicit SuggestionListPopup(AutoSuggestBox* owner);
    ~SuggestionListPopup() override;

    collections::ListView* list() const { return m_list; }
    AutoSuggestItemDelegate* delegate() const { return m_delegate; }
    QStringListModel* model() const { return m_model; }

    void setSuggestions(const QStringList& suggestions);
    // Sizes to the rows, places below (or above) the owner and opens; closes when there are no rows.
    void present();
    void onThemeChanged() override;

    std::function<void(int)> onSuggestionChosen;
    int itemHeight = 40;

private:
    QPointer<AutoSuggestBox> m_owner;
    collections::ListView* m_list = nullptr;
    AutoSuggestItemDelegate* m_delegate = nullptr;
    QStringListModel* m_model = nullptr;
};

}  // namespace fluent::textfields
