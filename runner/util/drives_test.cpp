// Drive letters on a fake system root: mount table, fstab and sysfs written by the tests.
#include "runner/util/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "runner/util/atomic_file.h"
#include "runner/util/directory_check.h"
#include "runner/util/fake_system.h"
#include "runner/util/recording_user_interface.h"

namespace portiva {
namespace {

using testing::FakeSystem;
using testing::RecordingCommandRunner;

// Fixture with one drive letter for each kind of answer CheckDrive can give. Tests change the
// outcome by rewriting the settings or mount table before they ask.
class DrivesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Folders of the drives live in the fake root too; the tables name them in full.
        for (const char* d : {"/media/stick", "/media/disk", "/mnt/share", "/mnt/cd", "/mnt/ram",
                              "/mnt/sd", "/srv/plain"})
            sys_.makeDir(d);
        // The root entry matters for P: /srv/plain has no mount of its own and gets its type from
        // the file system on "/". The others are mounted exactly on their folders.
        sys_.write("/proc/self/mounts",
                   "/dev/sda2 / ext4 rw 0 0\n"
                   "/dev/sdb1 " +
                       at("/media/stick") + " vfat rw 0 0\n" + "/dev/sda3 " + at("/media/disk") +
                       " ext4 rw 0 0\n" + "//srv/kasse " + at("/mnt/share") + " cifs rw 0 0\n" +
                       "/dev/sr0 " + at("/mnt/cd") + " iso9660 ro 0 0\n" + "tmpfs " +
                       at("/mnt/ram") + " tmpfs rw 0 0\n");
        // This folder is in fstab but not in the mount table above, and that combination is what
        // makes K a drive without medium.
        sys_.write("/etc/fstab",
                   "# card reader\n/dev/mmcblk0p1 " + at("/mnt/sd") + " vfat noauto,user 0 0\n");
        // Only sdb is marked removable. The partitions exist as folders inside their disks,
        // because the removable flag belongs to the disk and has to be found through them.
        sys_.write("/sys/block/sdb/removable", "1\n");
        sys_.makeDir("/sys/block/sdb/sdb1");
        sys_.write("/sys/block/sda/removable", "0\n");
        sys_.makeDir("/sys/block/sda/sda2");
        sys_.makeDir("/sys/block/sda/sda3");
        // Q points to a folder that is never created, in contrast to Z, which has no entry at all.
        ini("[DRIVES]\r\nE=" + at("/media/stick") + "\r\nD=" + at("/media/disk") +
            "\r\nN=" + at("/mnt/share") + "\r\nR=" + at("/mnt/cd") + "\r\nT=" + at("/mnt/ram") +
            "\r\nK=" + at("/mnt/sd") + "\r\nP=" + at("/srv/plain") + "\r\nQ=" + at("/nowhere") +
            "\r\n");
    }

    // The tables and settings need the full path including the fake root, as folders are compared
    // by their real location on disk.
    std::string at(const std::string& absolute) const { return sys_.path(absolute); }
    // Replaces the whole settings file, so letters mapped by SetUp are gone unless they are
    // written again.
    void ini(const std::string& bytes) { sys_.write("/TILVERO.INI", bytes); }
    Drives drives() const { return Drives(*access_, DriveMap(IniAccess(at("/TILVERO.INI")), "")); }

    FakeSystem sys_;
    RecordingCommandRunner* runner_ = nullptr;  // set by access() below
    // Declared after runner_ because the call stores the recording runner's address there; the
    // other way round, the nullptr initialiser would wipe it.
    std::unique_ptr<SystemAccess> access_ = sys_.access(&runner_);
};

TEST_F(DrivesTest, CheckDriveGivesTheTypeOfTheMountHoldingTheFolder) {
    const struct {
        const char* letter;
        int type;
    } cases[] = {
        {"E", 2},  {"e:", 2},  {"E:\\", 2},            // removable disk (sdb)
        {"D", 3},                                      // fixed disk (sda)
        {"N", 4},  {"R", 5},   {"T", 6},    {"P", 3},  // on the root file system
        {"K", -2},                                     // configured mount point, nothing mounted
        {"Q", -1},                                     // mapped folder missing
        {"Z", -1},                                     // not mapped
        {"1", -1}, {"EF", -1}, {"", -1},
    };
    const Drives d = drives();
    for (const auto& c : cases)
        EXPECT_EQ(d.CheckDrive(c.letter), c.type) << c.letter;
}

TEST_F(DrivesTest, ExistsTypeAndMediumOfDrivesWithAndWithoutMedium) {
    const Drives d = drives();
    EXPECT_TRUE(d.DriveExists("E"));
    EXPECT_TRUE(d.DriveExists("K"));  // the card reader is there, its card is not
    EXPECT_FALSE(d.DriveExists("Z"));
    EXPECT_FALSE(d.DriveExists("Q"));
    EXPECT_EQ(d.Drive_Type("N"), 4);
    // CheckDrive says -2 here. Drive_Type then takes vfat from fstab, which names no special kind,
    // and answers removable.
    EXPECT_EQ(d.Drive_Type("K"), 2);
    EXPECT_EQ(d.Drive_Type("Z"), std::nullopt);
    EXPECT_TRUE(d.MediumReady("E"));
    // P has no mount of its own, yet it counts as ready because its type, 3, is above zero.
    EXPECT_TRUE(d.MediumReady("P"));
    EXPECT_FALSE(d.MediumReady("K"));
    EXPECT_FALSE(d.MediumReady("Z"));
}

// The mount table knows only /media/stick. Without resolving the link, the folder would be matched
// to the root entry and come out as fixed (3) instead of removable (2).
TEST_F(DrivesTest, AFolderReachedThroughALinkHasTheTypeOfItsTarget) {
    sys_.link(at("/media/stick"), "/home/kasse/stick");
    ini("[DRIVES]\r\nF=" + at("/home/kasse/stick") + "\r\n");
    EXPECT_EQ(drives().CheckDrive("F"), 2);
}

TEST_F(DrivesTest, MountPointsWithBlanksAreUnescaped) {
    sys_.makeDir("/media/USB STICK");
    // The kernel writes a blank in a mount point as \040, since blanks separate the fields of the
    // table. The settings file below holds the same folder with a real blank.
    sys_.write("/proc/self/mounts", "/dev/sdb1 " + at("/media/USB\\040STICK") + " vfat rw 0 0\n");
    ini("[DRIVES]\r\nF=" + at("/media/USB STICK") + "\r\n");
    EXPECT_EQ(drives().CheckDrive("F"), 2);
}

TEST_F(DrivesTest, ChkFileMatchesWildcardsInAnyCaseThroughTheMap) {
    sys_.write("/media/stick/EXPORT/Art0001.DBF", "x");
    // A folder whose name fits the pattern *.dbf. It is the only thing that "dir.*" could find
    // further down, so that check fails if folders are counted.
    sys_.makeDir("/media/stick/EXPORT/dir.dbf");
    const Drives d = drives();
    EXPECT_TRUE(d.ChkFile("E:\\EXPORT\\*.dbf"));
    EXPECT_TRUE(d.ChkFile("E:\\EXPORT\\art000?.DBF"));
    // A full path without a letter skips the map, but the name is still matched in either case:
    // ART0001.dbf finds Art0001.DBF.
    EXPECT_TRUE(d.ChkFile(at("/media/stick/EXPORT/ART0001.dbf")));
    EXPECT_FALSE(d.ChkFile("E:\\EXPORT\\*.TXT"));
    EXPECT_FALSE(d.ChkFile("E:\\EXPORT\\dir.*"));  // folders are no files
    EXPECT_FALSE(d.ChkFile("Z:\\EXPORT\\*.*"));
    EXPECT_FALSE(d.ChkFile(""));
}

// Adds a recording user interface and calls ChkDir4Err as if the settings file were known, so
// mounting is allowed. Remember that a true result means missing.
class ChkDir4ErrTest : public DrivesTest {
  protected:
    bool check(const std::string& dir, bool create, bool noMessage) {
        return ChkDir4Err(*access_, drives(), true, ui_, dir, create, noMessage);
    }
    RecordingUserInterface ui_;
};

TEST_F(ChkDir4ErrTest, ExistingMissingAndCreatedDirectories) {
    // Passed as a full path without a letter, so its type is taken as fixed and the mount step is
    // left out.
    const std::string missing = at("/srv/plain/LOG");
    EXPECT_FALSE(check(at("/srv/plain"), false, false));
    EXPECT_FALSE(check("P:\\", false, false));
    EXPECT_TRUE(ui_.calls().empty());

    EXPECT_TRUE(check(missing, false, false));
    EXPECT_EQ(ui_.texts("status"),
              std::vector<std::string>{"Schwerer Fehler; Verzeichnis fehlt: " + missing});
    EXPECT_EQ(ui_.calls()[0].timeout, 10);
    EXPECT_TRUE(check(missing, false, true));
    // Still one call: the silent check before it reported the directory as missing without adding
    // a message.
    EXPECT_EQ(ui_.calls().size(), 1u);

    // Neither LOG nor 2024 exists yet, so this covers the creation of parents as well as the drive
    // map. Type 3 of P is what permits creating.
    EXPECT_FALSE(check("P:\\LOG\\2024", true, true));
    EXPECT_TRUE(std::filesystem::is_directory(at("/srv/plain/LOG/2024")));
    EXPECT_EQ(ui_.calls().size(), 1u);
}

TEST_F(ChkDir4ErrTest, ADirectoryThatCannotBeCreatedIsMissingWithOrWithoutMessages) {
    // A file in the place of a parent folder makes the creation fail, whatever rights the user
    // running the tests has.
    sys_.write("/srv/plain/datei", "not a folder");
    const std::string dir = at("/srv/plain/datei/TEMP");
    EXPECT_TRUE(check(dir, true, true));
    EXPECT_TRUE(ui_.calls().empty());
    EXPECT_TRUE(check(dir, true, false));
    // The creation error comes first, then the missing message from the final test of the
    // directory. Both name the path as the caller wrote it.
    EXPECT_EQ(ui_.texts("status"),
              (std::vector<std::string>{"FEHLER: Verzeichnis kann nicht angelegt werden:\r" + dir,
                                        "Schwerer Fehler; Verzeichnis fehlt: " + dir}));
}

TEST_F(ChkDir4ErrTest, NoMediumAndNoDriveAreNotCreated) {
    // K has type -2 and no MAP_ entry, so nothing is mounted, the type stays below 1 and the
    // create flag has no effect.
    EXPECT_TRUE(check("K:\\EXPORT", true, false));  // the card would be needed
    EXPECT_TRUE(check("Z:\\EXPORT", true, true));
    // The mount point itself exists, so creating would have succeeded and left the data on the
    // disk beneath it.
    EXPECT_FALSE(std::filesystem::exists(at("/mnt/sd/EXPORT")));
    // One message for two failures: the check of Z was silent. The text keeps the K: spelling and
    // not the mapped folder.
    EXPECT_EQ(ui_.texts("status"),
              std::vector<std::string>{"Schwerer Fehler; Verzeichnis fehlt: K:\\EXPORT"});
}

TEST_F(ChkDir4ErrTest, AMappedShareIsMountedAndItsFolderThenExists) {
    // /mnt/kasse does not exist yet, so S starts with type -1 and the mount is tried. The entry
    // ends in a backslash, which must not reach the URL.
    ini("[DRIVES]\r\nS=" + at("/mnt/kasse") + "\r\nMOUNT=mount.test {share} {dir}\r\n" +
        "[DIRECTORIES]\r\nMAP_S=\\\\srv01\\Kasse\\Daten\\, \"FIRMA\\kasse\", \"geh eim\"\r\n");
    // Stands in for the mount by making the wanted folder appear, which is the only thing
    // ChkDir4Err looks at afterwards.
    runner_->answer = [this](const RecordingCommandRunner::Call&) {
        sys_.makeDir("/mnt/kasse/IMPORT");
        return ProgramResult{true, true, 0, {}};
    };
    EXPECT_FALSE(check("S:\\IMPORT", false, false));
    ASSERT_EQ(runner_->calls->size(), 1u);
    const auto& call = runner_->calls->front();
    // The folder carries a trailing slash because DriveMap::folder adds one.
    EXPECT_EQ(call.argv, (std::vector<std::string>{"mount.test", "smb://srv01/Kasse/Daten",
                                                   at("/mnt/kasse") + "/"}));
    // User, domain and password are sent one to a line, in that order, although the settings write
    // the domain before the user.
    EXPECT_EQ(call.input, "kasse\nFIRMA\ngeh eim\n");
    EXPECT_TRUE(ui_.calls().empty());
}

TEST_F(ChkDir4ErrTest, AShareWithoutOwnFolderIsWhereTheUserSpaceMountPutsIt) {
    ini("[DIRECTORIES]\r\nMAP_S=\\\\SRV01\\Kasse\r\n");
    runner_->answer = [this](const RecordingCommandRunner::Call&) {
        // Server and share are in lower case here although the entry says SRV01 and Kasse, since
        // the map lowers both when it builds this folder. The URL checked below keeps the written
        // case.
        sys_.makeDir("/run/user/0/gvfs/smb-share:server=srv01,share=kasse/IMPORT");
        return ProgramResult{true, true, 0, {}};
    };
    // Built by hand because drives() gives the map no usable runtime folder, and a share without a
    // folder of its own needs one.
    const Drives d(*access_, DriveMap(IniAccess(at("/TILVERO.INI")), at("/run/user/0")));
    EXPECT_FALSE(ChkDir4Err(*access_, d, true, ui_, "S:\\IMPORT", false, true));
    ASSERT_EQ(runner_->calls->size(), 1u);
    EXPECT_EQ(runner_->calls->front().argv,
              (std::vector<std::string>{"gio", "mount", "smb://SRV01/Kasse"}));
    // An entry without a user name sends nothing at all, not three blank lines.
    EXPECT_EQ(runner_->calls->front().input, "");
}

TEST_F(ChkDir4ErrTest, BadEntriesFailingAndHangingMountsGiveMissing) {
    const std::string entries[] = {
        "MAP_S=C:\\lokal, user, pass",  // no network path: never mounted
        "MAP_S=\\\\srv01",              // no share
        "MAP_S=\\\\srv01\\kasse",       // mount fails (exit code 32 below)
    };
    runner_->answer = [](const RecordingCommandRunner::Call&) {
        return ProgramResult{true, true, 32, {}};
    };
    for (const std::string& e : entries) {
        ini("[DRIVES]\r\nS=" + at("/mnt/kasse") + "\r\n[DIRECTORIES]\r\n" + e + "\r\n");
        EXPECT_TRUE(check("S:\\IMPORT", true, true)) << e;
    }
    // Three entries but one command: the first two are rejected while the entry is parsed, and
    // only the third names both a server and a share.
    EXPECT_EQ(runner_->calls->size(), 1u);

    // A real command that hangs is killed after the mount time limit.
    SystemAccess real(sys_.root());
    // The sleep of 30 seconds has to be cut off after 300 ms. The bound of 10 seconds below leaves
    // room for slow machines and still lies far under the full sleep.
    real.mountTimeoutMs = 300;
    ini("[DRIVES]\r\nS=" + at("/mnt/kasse") + "\r\nMOUNT=sleep 30\r\n[DIRECTORIES]\r\n" +
        "MAP_S=\\\\srv01\\kasse\r\n");
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(ChkDir4Err(real, drives(), true, ui_, "S:\\IMPORT", true, true));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

// Runs a real script through a real SystemAccess to see what a mount command receives. Its second
// argument is the folder, and it records its input and its arguments in two files next to that
// folder.
TEST_F(ChkDir4ErrTest, ARealMountCommandGetsTheCredentialsOnItsInputOnly) {
    sys_.write("/bin/mount-probe",
               "#!/bin/sh\nread user; read domain; read password\n"
               "echo \"$user|$domain|$password\" > \"$2.input\"\necho \"$@\" > \"$2.args\"\n"
               "mkdir -p \"$2/IMPORT\"\n");
    // The script is written as a plain file and cannot be started until it has the execute right.
    std::filesystem::permissions(sys_.path("/bin/mount-probe"), std::filesystem::perms::owner_all);
    ini("[DRIVES]\r\nS=" + at("/mnt/kasse") + "\r\nMOUNT=" + at("/bin/mount-probe") + " {share} " +
        at("/mnt/kasse") + "\r\n[DIRECTORIES]\r\n" +
        "MAP_S=\\\\srv01\\Kasse, \"FIRMA\\kasse\", \"geh eim\"\r\n");
    SystemAccess real(sys_.root());
    EXPECT_FALSE(ChkDir4Err(real, drives(), true, ui_, "S:\\IMPORT", false, false));
    EXPECT_EQ(readWholeFile(at("/mnt/kasse.input")), "kasse|FIRMA|geh eim\n");
    // The script writes down all its arguments, so this comparison also shows that user and
    // password are not among them.
    EXPECT_EQ(readWholeFile(at("/mnt/kasse.args")), "smb://srv01/Kasse " + at("/mnt/kasse") + "\n");
    EXPECT_TRUE(ui_.calls().empty());
}

TEST_F(ChkDir4ErrTest, WithoutSettingsFileNothingIsMounted) {
    ini("[DRIVES]\r\nS=" + at("/mnt/kasse") + "\r\n[DIRECTORIES]\r\nMAP_S=\\\\srv\\k\r\n");
    // The entry is complete and would be mounted if settingsKnown were true; with false the
    // command is not even started. Create is off as well, so the directory is reported as missing.
    EXPECT_TRUE(ChkDir4Err(*access_, drives(), false, ui_, "S:\\IMPORT", false, true));
    EXPECT_TRUE(runner_->calls->empty());
}

}  // namespace
}  // namespace portiva
