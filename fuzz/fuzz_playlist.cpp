// The playlist under any sequence of commands: appends up to its bound and past it,
// removals, selections, moves and ends of stream, against a plain model of the same
// rules; and the text of its rows for any path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "platform/local_path.h"
#include "playback/media_player_port.h"
#include "playlist/list_box_port.h"
#include "playlist/module1.h"

namespace {
// A list box: it selects only the rows it has, and Module1 must ask for no other.
class FuzzListBox : public ListBoxPort {
public:
    void resetRows(int rowCount) override
    {
        FUZZ_CHECK(rowCount >= 0 && rowCount <= Module1::kMaxEntries);
        rows = rowCount;
        selected = -1;
    }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override
    {
        FUZZ_CHECK(row >= 0 && row < rows);
        selected = row;
    }
    void updateRow(int row) override { FUZZ_CHECK(row >= 0 && row < rows); }
    /// The user clicks a row; outside the rows nothing is selected.
    void click(int row) { selected = row >= 0 && row < rows ? row : -1; }

    int rows = 0;
    int selected = -1;
};

class FuzzPlayer : public MediaPlayerPort {
public:
    void setFileName(const QString &path) override
    {
        file = path;
        ++handed;
    }
    void play() override { ++plays; }
    void stop() override {}
    void close() override {}
    void setDisplaySize(DisplaySize) override {}
    DisplaySize displaySize() const override { return DisplaySize::Default; }

    QString file;
    int handed = 0;
    int plays = 0;
};

// The same rules, plainly: entries 1..n in a vector, the current entry, the failures in a
// row since the user's last move.
struct Model {
    std::vector<QString> entries;
    int now = 0;
    int failedInRow = 0;

    int count() const { return static_cast<int>(entries.size()); }
    QString at(int slot) const
    {
        return slot >= 1 && slot <= count() ? entries[static_cast<size_t>(slot - 1)] : QString();
    }
};

// The file-name part as a person would find it: after the last "/", when that lies among
// the last 500 characters.
QString expectedFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 && slash >= path.size() - 500 ? path.mid(slash + 1) : QString();
}

void checkFileName(const QString &path)
{
    const QString name = PathFileName(path);
    FUZZ_CHECK(name == expectedFileName(path));
    FUZZ_CHECK(name.size() < 500);
}

QString consumePath(FuzzedDataProvider &fdp)
{
    // Long enough that the last "/" may lie beyond the 500 characters looked at.
    return pathFromLocalBytes(QByteArray::fromStdString(fdp.ConsumeRandomLengthString(1200)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    FuzzListBox list1;
    FuzzPlayer player;
    // Ten thousand and one paths: kept off the stack, in the same place for every input so
    // that a run spends its time in the playlist rather than in fresh pages for it.
    alignas(Module1) static unsigned char storage[sizeof(Module1)];
    const std::unique_ptr<Module1, void (*)(Module1 *)> module1(
        new (storage) Module1(list1, player), [](Module1 *m) { m->~Module1(); });
    Model model;
    // One filling of the playlist and a little past it per input, so that each runs quickly.
    int addsLeft = Module1::kMaxEntries + 10;

    // A move hands the new entry over and asks for play.
    const auto move = [&](int slot) {
        model.now = slot;
        FUZZ_CHECK(list1.selected == slot - 1);
        FUZZ_CHECK(player.file == model.at(slot));
    };
    // What a next does; it has run, handed counts the hand-overs before it.
    const auto nextRan = [&](int handed) {
        model.failedInRow = 0;
        int k = model.now + 1;
        if (model.count() < 1 || k > Module1::kMaxEntries) {
            FUZZ_CHECK(player.handed == handed);
            return;
        }
        if (k > model.count())
            k = 1;
        FUZZ_CHECK(player.handed == handed + 1);
        move(k);
    };

    for (int step = 0; step < 300 && fdp.remaining_bytes() > 0; ++step) {
        switch (fdp.ConsumeIntegralInRange(0, 10)) {
        case 0: {
            const QString path = consumePath(fdp);
            checkFileName(path);
            // Every caller adds a path that names something; an empty slot marks the end.
            if (path.isEmpty())
                break;
            const bool room = model.count() < Module1::kMaxEntries;
            FUZZ_CHECK(module1->ListAddFile(path) == room);
            if (room) {
                model.entries.push_back(path);
                FUZZ_CHECK(list1.rows == model.count());
            }
            break;
        }
        case 1: {
            // Many at once, up to the bound and past it.
            const QString path = consumePath(fdp);
            if (path.isEmpty())
                break;
            const int times =
                std::min(addsLeft, fdp.ConsumeIntegralInRange(0, Module1::kMaxEntries + 1));
            addsLeft -= times;
            for (int i = 0; i < times; ++i) {
                const bool room = model.count() < Module1::kMaxEntries;
                FUZZ_CHECK(module1->ListAddFile(path) == room);
                if (room)
                    model.entries.push_back(path);
            }
            break;
        }
        case 2: {
            const int selected = list1.selected;
            module1->remOne();
            if (model.count() > 0) {
                model.entries.erase(model.entries.begin() + (selected < 0 ? 0 : selected));
                FUZZ_CHECK(list1.selected == -1);
            }
            break;
        }
        case 3:
            module1->remAll();
            model.entries.clear();
            break;
        case 4:
            list1.click(fdp.ConsumeIntegralInRange(-2, list1.rows));
            break;
        case 5: {
            const int handed = player.handed;
            module1->ListNextFile();
            nextRan(handed);
            break;
        }
        case 6: {
            model.failedInRow = 0;
            const int handed = player.handed;
            module1->ListPrevFile();
            int k = model.now - 1;
            if (model.count() < 2 || k < 0) {
                FUZZ_CHECK(player.handed == handed);
                break;
            }
            if (k == 0 || k > model.count())
                k = model.count();
            move(k);
            break;
        }
        case 7: {
            const int slot = list1.selected + 1;
            module1->listDoubleClick();
            FUZZ_CHECK(player.file == model.at(slot));
            model.now = slot;
            model.failedInRow = 0;
            break;
        }
        case 8: {
            // An end of stream: after a whole lap of failures in a row it stops moving on.
            const int result = fdp.ConsumeIntegralInRange(0, 1);
            const int handed = player.handed;
            const int now = model.now;
            module1->mediaEnded(result, QString::fromStdString(fdp.ConsumeRandomLengthString(40)));
            const int failedInRow = result == 0 ? 0 : model.failedInRow + 1;
            if (failedInRow > 0 && failedInRow >= model.count()) {
                FUZZ_CHECK(player.handed == handed);
                FUZZ_CHECK(module1->nowIndex() == now);
            } else {
                nextRan(handed);
            }
            model.failedInRow = failedInRow;
            break;
        }
        case 9:
            if (fdp.ConsumeBool())
                module1->mediaStarted();
            else
                module1->mediaPaused(fdp.ConsumeBool());
            break;
        case 10: {
            if (model.count() == 0)
                break;
            const int row = fdp.ConsumeIntegralInRange(0, model.count() - 1);
            const QString text = module1->rowText(row);
            const QString expected = QString::number(row + 1) + QLatin1String("  ") +
                                     displayPath(expectedFileName(model.at(row + 1)));
            FUZZ_CHECK(text == expected);
            // Five digits, two spaces, at most 499 characters of name.
            FUZZ_CHECK(text.size() <= 5 + 2 + 499);
            FUZZ_CHECK(module1->rowMark(row) != RowMark::Failed ||
                       !module1->marks().failure(row + 1).isEmpty());
            break;
        }
        }
        FUZZ_CHECK(module1->fileCount() == model.count());
        FUZZ_CHECK(list1.rows == model.count());
        FUZZ_CHECK(module1->nowIndex() == model.now);
        FUZZ_CHECK(module1->nowIndex() >= 0 && module1->nowIndex() <= Module1::kMaxEntries);
        FUZZ_CHECK(module1->currentPath() == model.at(model.now));
        FUZZ_CHECK(module1->marks().heldSlot() >= 0 &&
                   module1->marks().heldSlot() <= Module1::kMaxEntries);
    }
    // Every entry in its slot, and every slot after the last one empty.
    for (int slot = 0; slot <= Module1::kMaxEntries; ++slot)
        FUZZ_CHECK(module1->entry(slot) == model.at(slot));
    return 0;
}
