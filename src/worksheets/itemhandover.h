#pragma once

#include <QDate>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace velkor {

// What a header dialog hands to the item window it opens on a worksheet it has just created.
// The item window never reads the header's widgets.
struct ItemHandOver {
    QDate homologation;  // admission dates may not precede it; null: no such limit
};

// Runs a kind's item window modally over parent and tells whether the window deleted its
// worksheet for having no item (TagCancelar). Takes an opener with or without the hand-over,
// so kinds that need none keep their plain form.
class ItemOpener {
public:
    ItemOpener() = default;
    ItemOpener(std::nullptr_t) {}

    template <typename F>
        requires std::is_invocable_r_v<bool, F &, QWidget *, const ItemHandOver &>
    ItemOpener(F open) : m_open(std::move(open))
    {
    }

    template <typename F>
        requires(!std::is_invocable_r_v<bool, F &, QWidget *, const ItemHandOver &>
                 && std::is_invocable_r_v<bool, F &, QWidget *>)
    ItemOpener(F open)
        : m_open([open = std::move(open)](QWidget *parent, const ItemHandOver &) mutable { return open(parent); })
    {
    }

    explicit operator bool() const { return bool(m_open); }
    bool operator()(QWidget *parent, const ItemHandOver &handOver = {}) const { return m_open(parent, handOver); }

private:
    std::function<bool(QWidget *, const ItemHandOver &)> m_open;
};

}  // namespace velkor
