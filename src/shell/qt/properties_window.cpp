/*
 * Shows one file's properties in a QFormLayout: the file's rows, a separator line, and then a tail
 * starting at m_mediaFrom. showRows rebuilds that tail from the tag rows followed by the media
 * rows. Tags come from readFileTagsLater and media details from the probe; each callback replaces
 * its own list, rebuilds the tail and emits its signal, so the two may arrive in either order.
 * QtPropertiesWindows makes a new window with a fresh probe for each request.
 */
#include "shell/qt/properties_window.h"

#include <cstdio>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/platform_error.h"

namespace {
void addRows(QFormLayout *form, const QList<PropertyRow> &rows)
{
    for (const PropertyRow &row : rows) {
        // Each value is a selectable label that wraps; its accessible name is the row's label, so
        // a screen reader can say which field it is.
        auto *value = new QLabel(row.value);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Plain text makes a file name containing markup characters show exactly as it is.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setAccessibleName(row.label);
        // A colon is appended to the label here, and rowsOf removes it again.
        form->addRow(row.label + QStringLiteral("："), value);
    }
}

// The line between the file's rows and the media's has no label and is passed over.
QList<PropertyRow> rowsOf(const QFormLayout *form)
{
    QList<PropertyRow> rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        const auto *label = form->itemAt(r, QFormLayout::LabelRole);
        const auto *field = form->itemAt(r, QFormLayout::FieldRole);
        // The separator was added with addRow(widget), which spans the row and has neither a label
        // item nor a field item, so the check skips it.
        if (!label || !field)
            continue;
        QString caption = qobject_cast<QLabel *>(label->widget())->text();
        // chop(1) removes the one colon that addRows appended, giving back the row's label.
        caption.chop(1);
        rows.append({caption, qobject_cast<QLabel *>(field->widget())->text()});
    }
    return rows;
}
} // namespace

PropertiesWindow::PropertiesWindow(const QString &path, std::unique_ptr<MediaProbe> probe,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), m_form(new QFormLayout), m_fileSize(fileSizeOf(path))
{
    setObjectName(QStringLiteral("PropertiesWindow"));
    // Closing deletes the window, so each window ends its own life.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(propertiesTitle(path));

    // One form for the file's rows and the media's, with the line between them as a row of
    // its own, so that all values start at the same column.
    addRows(m_form, fileRows(path));
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_form->addRow(line);
    // Every row from here on belongs to the tags and the media and is rebuilt; rows before it
    // never change.
    m_mediaFrom = m_form->rowCount();
    auto *buttons = new QDialogButtonBox;
    QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    // The close button, like Escape, calls close(), and that deletes the window because of
    // WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
    // As in a dialog, Escape closes the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // The tags are read apart from the engine, which does not read Japanese ones right.
    if (m_fileSize >= 0) {
        readFileTagsLater(path, this, [this](const MediaTags &tags) {
            m_tagRows = tagRows(tags);
            showRows();
            emit tagsShown();
        });
    }
    // A missing file gets no media rows, since fileRows already says it is missing; with no probe,
    // the rows come from a default MediaDetails.
    if (m_fileSize < 0 || !probe) {
        if (m_fileSize >= 0)
            showMediaRows(mediaRows(MediaDetails{}, m_fileSize));
        return;
    }
    // The placeholder shows until the probe reports.
    m_mediaRows = pendingMediaRows();
    showRows();
    m_probe = std::move(probe);
    try {
        m_probe->start(path, [this](const MediaDetails &details) {
            showMediaRows(mediaRows(details, m_fileSize));
        });
    } catch (const PlatformError &e) {
        std::fprintf(stderr, "korvel: %s\n", e.what());
        showMediaRows(mediaRows(MediaDetails{}, m_fileSize));
    }
}

QList<PropertyRow> PropertiesWindow::rows() const
{
    return rowsOf(m_form);
}

void PropertiesWindow::showMediaRows(const QList<PropertyRow> &rows)
{
    m_mediaRows = rows;
    showRows();
    emit mediaDetailsShown();
}

void PropertiesWindow::showRows()
{
    // Removing every row from m_mediaFrom onward before adding the rows again makes a later
    // callback replace the tail instead of adding to it.
    while (m_form->rowCount() > m_mediaFrom)
        m_form->removeRow(m_mediaFrom);
    addRows(m_form, m_tagRows + m_mediaRows);
}

QtPropertiesWindows::QtPropertiesWindows(QWidget *owner, MediaProbePort &probes)
    : m_owner(owner), m_probes(probes)
{}

void QtPropertiesWindows::showProperties(const QString &path)
{
    // Each window gets a probe of its own, which may be null; if the owner has already been
    // destroyed, the QPointer yields null and the window has no parent.
    auto *window = new PropertiesWindow(path, m_probes.makeProbe(), m_owner);
    // Showing, raising and activating brings a window that was just opened to the front.
    window->show();
    window->raise();
    window->activateWindow();
}
