#include "media_input/qt/qt_open_file_dialog.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include "media_input/media_patterns.h"

namespace {
// Room for the folder list beside the detail view, whose four columns then show a long
// name, a size, a type such as "ファイルフォルダ" and a date in full.
constexpr QSize kReadableSize(860, 520);

QSize readableSize(const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        return kReadableSize;
    return kReadableSize.boundedTo(screen->availableGeometry().size() * 9 / 10);
}

// Qt sizes the type and date columns for short Latin texts; Japanese ones are wider.
void widenColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView *header = view->header();
    const QFontMetrics metrics(view->font());
    const int pad = 2 * metrics.averageCharWidth();
    const auto fit = [&](int section, const QString &sample) {
        const int wanted =
            std::max(metrics.horizontalAdvance(sample) + pad, header->sectionSizeHint(section));
        if (header->sectionSize(section) < wanted)
            header->resizeSection(section, wanted);
    };
    fit(1, QStringLiteral("1023.99 MiB"));
    fit(2, QStringLiteral("ファイルフォルダ"));
    fit(3, QStringLiteral("2000/12/31 23:59"));
    // The name takes what the other columns leave, and room for a long name at least.
    const int others = header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3);
    const int longName = metrics.horizontalAdvance(QString(32, QLatin1Char('n')));
    header->resizeSection(0, std::max(longName, view->viewport()->width() - others));
}
} // namespace

QtOpenFileDialog::QtOpenFileDialog(QWidget *owner, std::shared_ptr<LastFolder> lastFolder)
    : m_owner(owner), m_lastFolder(std::move(lastFolder))
{}

QStringList QtOpenFileDialog::nameFilters(const QString &filterText)
{
    QStringList filters;
    for (const FileFilterPair &pair : parseFileFilter(filterText))
        filters << pair.description + QStringLiteral(" (") + pair.patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

QString QtOpenFileDialog::showOpen(const QString &filterText)
{
    QFileDialog dialog(m_owner, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilters(nameFilters(filterText));
    dialog.setDirectory(m_lastFolder->startIn(QDir::homePath()));
    dialog.resize(readableSize(m_owner));
    // Once shown, when the view has its width.
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { widenColumns(dialog); }, Qt::QueuedConnection);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return QString();
    m_lastFolder->remember(QFileInfo(files.first()).absolutePath());
    return files.first();
}
