/*
 * Builds a group box at fixed twip coordinates with a single-selection list inset inside it, in a
 * monospaced font with no horizontal scrolling or eliding. The frame is returned only when frame
 * is non-null.
 */
#include "bodylist.h"

#include "common/ui/formkit.h"

#include <QGroupBox>
#include <QListWidget>

namespace velkor {

QListWidget *makeBodyList(QWidget *dialog, const QString &frameCaption, int frameHeightTwips, QGroupBox **frame)
{
    auto *box = new QGroupBox(frameCaption, dialog);
    box->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(box, 120, 60, 7500, frameHeightTwips);
    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("LstOrgao"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    QFont mono(QStringLiteral("Courier New"));
    mono.setPointSizeF(9.75);
    mono.setStyleHint(QFont::TypeWriter);
    list->setFont(mono);
    // The list starts 300 twips below the frame's top and is 420 shorter; a frameHeightTwips of
    // 3000 gives a list 2580 tall.
    setTwipsGeometry(list, 120, 300, 7260, frameHeightTwips - 420);
    serveScreenReaders(list);
    if (frame)
        *frame = box;
    return list;
}

}  // namespace velkor
