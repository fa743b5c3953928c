#include "IniFile.h"
#include "IniTestFiles.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int Kills = 250;
constexpr int KillsAtLeast = 100;
constexpr qint64 TimeBudgetMs = 15000;
constexpr int OldValue = 1000;
constexpr int NewValue = 2000;

QByteArray Render(int tapParam, int top, int left) {
    return QByteArray("; edited by hand\r\n[General]\r\nName = Ritmova\r\n\r\n[Tap]\r\nTapParam=") +
           QByteArray::number(tapParam) +
           "\r\n# count\r\n[Layout]\r\nTop=" + QByteArray::number(top) +
           "\r\nLeft=" + QByteArray::number(left) + "\r\n[Zzz]\r\nlast=1\r\n";
}

// Every file a save sequence may leave: each key holds the old or the new value.
QSet<QByteArray> AcceptableFiles() {
    QSet<QByteArray> files;
    for (const int tapParam : {OldValue, NewValue}) {
        for (const int top : {OldValue, NewValue}) {
            for (const int left : {OldValue, NewValue}) {
                files.insert(Render(tapParam, top, left));
            }
        }
    }
    return files;
}

// The child saves the three keys over and over, alternating between the two values, and
// reports each finished save with one byte on the pipe.
[[noreturn]] void SaveForever(const std::string& path, int progress) {
    IniFile file(path);
    const std::pair<const char*, const char*> keys[] = {
        {"Tap", "TapParam"}, {"Layout", "Top"}, {"Layout", "Left"}};
    for (int round = 1;; ++round) {
        for (const auto& [section, key] : keys) {
            file.WriteInteger(section, key, round % 2 == 1 ? NewValue : OldValue);
            if (::write(progress, "s", 1) != 1) {
                ::_exit(1);
            }
        }
    }
}

// Waits until the child has finished count saves; the time each took on average, or nothing
// when none was awaited.
std::optional<qint64> AwaitSaves(int progress, int count) {
    QElapsedTimer clock;
    clock.start();
    char byte = 0;
    for (int i = 0; i < count; ++i) {
        if (::read(progress, &byte, 1) != 1) {
            return std::nullopt;
        }
    }
    return count > 0 ? std::optional<qint64>(clock.nsecsElapsed() / 1000 / count) : std::nullopt;
}

// The entries beside tap.ini: what a killed save left.
int LeftOvers(const QString& folder) {
    return static_cast<int>(initest::Entries(folder).size()) -
           (QFile::exists(folder + "/tap.ini") ? 1 : 0);
}

} // namespace

// A save killed at any moment leaves a whole file, old or new, never a broken one, and the next
// start leaves nothing of it but tap.ini.
class TestIniCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesWholeFile();
};

void TestIniCrash::killedSaveLeavesWholeFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("tap.ini");
    QVERIFY(initest::WriteBytes(path, Render(OldValue, OldValue, OldValue)));
    const QSet<QByteArray> acceptable = AcceptableFiles();
    // Each kill comes after 0 to 2 finished saves of the child, at a random moment within about
    // one save's time, so kills land inside saves however fast this disk is.
    qint64 saveMicroseconds = 10000;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> savesBeforeKill(0, 2);
    std::uniform_real_distribution<double> partOfSave(0.0, 1.2);

    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    int changed = 0;
    int leftovers = 0;
    QByteArray previous = Render(OldValue, OldValue, OldValue);
    QSet<QByteArray> seen;
    while (kills < Kills && clock.elapsed() < TimeBudgetMs) {
        int progress[2];
        QCOMPARE(::pipe(progress), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(progress[0]);
            SaveForever(path.toStdString(), progress[1]);
        }
        ::close(progress[1]);
        if (const auto measured = AwaitSaves(progress[0], savesBeforeKill(random))) {
            saveMicroseconds = *measured;
        }
        const double pause = partOfSave(random) * static_cast<double>(saveMicroseconds);
        ::usleep(static_cast<useconds_t>(pause));
        QCOMPARE(::kill(child, SIGKILL), 0);
        ::close(progress[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        ++kills;

        const QByteArray now = initest::ReadBytes(path);
        QVERIFY2(acceptable.contains(now), now.constData());
        changed += now != previous ? 1 : 0;
        previous = now;
        seen.insert(now);
        leftovers += LeftOvers(folder.path());
        // The next start: reads the file, and cleans up what the dead save left.
        QCOMPARE(IniFile(path.toStdString()).ReadInteger("Layout", "Left", 0),
                 now.contains("Left=2000") ? NewValue : OldValue);
        QCOMPARE(initest::Entries(folder.path()), QStringList{"tap.ini"});
    }
    qInfo("%d kills in %lld ms (a save took about %lld us); the file changed between kills %d "
          "times; %lld of the 8 acceptable files seen; %d temporary files left by killed saves, "
          "none after the next start",
          kills, static_cast<long long>(clock.elapsed()), static_cast<long long>(saveMicroseconds),
          changed, static_cast<long long>(seen.size()), leftovers);
    QVERIFY2(kills >= KillsAtLeast, "too few kills within the time budget to say anything");
    QVERIFY2(changed > 0, "no save finished between kills, so no kill came during saving");
    // A few kills must have left a temporary file for the next start to clean up (between 15
    // and 107 of 250 have, by how fast the disk and the machine are).
    QVERIFY2(leftovers >= kills / 50,
             "too few kills landed between a temporary file and its rename");
}

QTEST_GUILESS_MAIN(TestIniCrash)
#include "tst_IniCrash.moc"
