#include "playlist/module1.h"

#include <QScopedValueRollback>

#include "platform/local_path.h"
#include "platform/resume_next.h"
#include "playback/media_player_port.h"
#include "playlist/list_box_port.h"

namespace {
constexpr int kFileNameWindow = 500;
const QChar kSeparator = QLatin1Char('/');
} // namespace

Module1::Module1(ListBoxPort &list1, MediaPlayerPort &mediaPlayer1)
    : m_list1(list1), m_mediaPlayer1(mediaPlayer1), m_marks(kMaxEntries, [this](int slot) {
          // A mark changes one row; the rows, and the selection, stay as they are.
          if (slot <= lngFileCount)
              m_list1.updateRow(slot - 1);
      })
{
    // The player may open the next file ahead, so that one video joins the next at once.
    m_mediaPlayer1.setUpcoming([this] { return upcomingPath(); });
}

Module1::~Module1()
{
    m_mediaPlayer1.setUpcoming(nullptr);
}

void Module1::userCommand()
{
    // The advance at the end of a stream is no command of the user's.
    if (!m_inEndOfStream)
        m_marks.clearNote();
}

void Module1::handOver(int slot)
{
    MediaSetFile(entry(slot));
    m_marks.handedOver(slot);
}

const QString &Module1::entry(int slot) const
{
    static const QString empty;
    return slot >= 0 && static_cast<size_t>(slot) < strFiles.size()
               ? strFiles[static_cast<size_t>(slot)]
               : empty;
}

bool Module1::ListAddFile(const QString &path)
{
    userCommand();
    if (lngFileCount >= kMaxEntries)
        return false;
    if (strFiles.size() < static_cast<size_t>(lngFileCount + 2))
        strFiles.resize(static_cast<size_t>(lngFileCount + 2));
    strFiles[static_cast<size_t>(lngFileCount + 1)] = path;
    ++lngFileCount;
    ListRefresh();
    // An idle window without files keeps no engine: it is made once there is something to play.
    if (lngFileCount == 1)
        m_mediaPlayer1.warmUp();
    return true;
}

void Module1::ListRefresh()
{
    m_list1.resetRows(lngFileCount);
}

QString Module1::rowText(int row) const
{
    // A name whose bytes are not UTF-8 keeps them escaped; show those as U+FFFD.
    return QString::number(row + 1) + QLatin1String("  ") +
           displayPath(PathFileName(entry(row + 1)));
}

void Module1::remOne()
{
    userCommand();
    const int row = m_list1.selectedRow();
    if (lngFileCount == 0)
        return;
    const int k = row < 0 ? 1 : row + 1;
    m_marks.removed(k, lngFileCount);
    for (int i = k; i <= lngFileCount - 1; ++i)
        strFiles[static_cast<size_t>(i)] = std::move(strFiles[static_cast<size_t>(i + 1)]);
    strFiles[static_cast<size_t>(lngFileCount)].clear();
    --lngFileCount;
    ListRefresh();
}

void Module1::remAll()
{
    userCommand();
    m_marks.removedAll(lngFileCount);
    strFiles.clear();
    lngFileCount = 0;
    ListRefresh();
}

void Module1::ListNextFile()
{
    // A move asked for by the user starts a fresh lap for the end-of-stream guard.
    m_failedInRow = 0;
    userCommand();
    const int k = nextSlot();
    if (k == 0)
        return;
    lngNowIndex = k;
    m_list1.selectRow(k - 1);
    handOver(k);
    MediaPlay();
}

int Module1::nextSlot() const
{
    if (!canMoveNext(lngFileCount))
        return 0;
    const int k = lngNowIndex + 1;
    if (k > kMaxEntries)
        return 0;
    // The empty slot, not lngFileCount, marks the end: removals may have left
    // lngNowIndex above the last entry.
    return entry(k).isEmpty() ? 1 : k;
}

void Module1::ListPrevFile()
{
    m_failedInRow = 0;
    userCommand();
    if (!canMovePrevious(lngFileCount))
        return;
    int k = lngNowIndex - 1;
    if (k < 0)
        return;
    if (entry(k).isEmpty())
        k = lngFileCount;
    lngNowIndex = k;
    m_list1.selectRow(k - 1);
    handOver(k);
    MediaPlay();
}

void Module1::listDoubleClick()
{
    userCommand();
    const int slot = m_list1.selectedRow() + 1;
    if (slot < 0 || slot > kMaxEntries)
        return;
    handOver(slot);
    lngNowIndex = slot;
    m_failedInRow = 0;
}

void Module1::mediaEnded(int result, const QString &failure)
{
    if (result != 0)
        m_marks.failed(failure);
    else
        m_marks.playerStopped();
    m_failedInRow = result == 0 ? 0 : m_failedInRow + 1;
    if (m_failedInRow > 0 && m_failedInRow >= lngFileCount)
        return;
    if (result != 0)
        m_marks.skipped(failure);
    const int failedInRow = m_failedInRow;
    {
        const QScopedValueRollback<bool> inEndOfStream(m_inEndOfStream, true);
        ListNextFile();
    }
    m_failedInRow = failedInRow;
}

void Module1::mediaStarted()
{
    m_marks.started();
}

void Module1::mediaPaused(bool paused)
{
    m_marks.playerPaused(paused);
}

void Module1::MediaSetFile(const QString &path)
{
    m_mediaPlayer1.setFileName(path);
}

void Module1::MediaPlay()
{
    userCommand();
    resumeNext("MediaPlay", [this] { m_mediaPlayer1.play(); });
    m_marks.playerRuns();
}

void Module1::MediaStop()
{
    userCommand();
    m_mediaPlayer1.stop();
    m_marks.playerStopped();
}

void Module1::MediaClose()
{
    userCommand();
    m_mediaPlayer1.close();
    m_marks.handedOver(0);
}

QString PathFileName(const QString &path)
{
    const int size = static_cast<int>(path.size());
    for (int i = 1; i <= kFileNameWindow; ++i) {
        // The last i characters; the whole path once i passes its length.
        const int start = i >= size ? 0 : size - i;
        if (size > 0 && path.at(start) == kSeparator)
            return path.right(i - 1);
    }
    return QString();
}
