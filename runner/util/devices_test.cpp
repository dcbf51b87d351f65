// Devices on a fake sysfs and udev database: a USB stick with one volume, a SATA disk.
#include "runner/util/devices.h"

#include <gtest/gtest.h>

#include "runner/util/fake_system.h"

namespace portiva {
namespace {

using testing::FakeSystem;
using testing::RecordingCommandRunner;
using Words = std::vector<std::string>;

// The disk and volume paths below extend this one, so the volume, its disk and the USB device lie
// on one chain of parent folders. The eject tests start from three points of that chain.
const std::string kUsb = "/devices/pci0000:00/0000:00:14.0/usb2/2-1";
const std::string kStickDisk = kUsb + "/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sdb";
const std::string kStickVolume = kStickDisk + "/sdb1";
// None of the uevent files written above this volume says usb_device, which is why ejecting it has
// to fail.
const std::string kSataVolume =
    "/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/"
    "0:0:0:0/block/sda/sda2";

// Fixture that lays out sysfs folders, a udev record, a mount table and a settings file under a
// fake root. Commands are recorded instead of run, and a test reads them through runner_.
class DevicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // DEVTYPE tells the levels of the chain apart: this folder is the usb_device, the next one
        // only an interface of it.
        sys_.write("/sys" + kUsb + "/uevent", "BUSNUM=002\nDEVNUM=003\nDEVTYPE=usb_device\n");
        sys_.write("/sys" + kUsb + "/2-1:1.0/uevent", "DEVTYPE=usb_interface\n");
        sys_.write("/sys" + kUsb + "/2-1:1.0/host4/target4:0:0/4:0:0:0/uevent",
                   "DEVTYPE=scsi_device\n");
        sys_.write("/sys" + kStickDisk + "/uevent",
                   "MAJOR=8\nMINOR=16\nDEVNAME=sdb\nDEVTYPE=disk\n");
        sys_.write("/sys" + kStickDisk + "/dev", "8:16\n");
        sys_.write("/sys" + kStickVolume + "/uevent",
                   "MAJOR=8\nMINOR=17\nDEVNAME=sdb1\nDEVTYPE=partition\nPARTN=1\n");
        // The numbers must agree with the udev record below: 8:17 here leads to the file b8:17
        // there, where b marks a block device.
        sys_.write("/sys" + kStickVolume + "/dev", "8:17\n");
        sys_.link(
            "../../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/"
            "4:0:0:0/block/sdb/sdb1",
            "/sys/class/block/sdb1");
        // The _ENC values keep blanks as \x20, while the plain values carry underscores. The
        // padded model lets the name test show that trailing blanks do not reach the result.
        sys_.write("/run/udev/data/b8:17",
                   "S:disk/by-id/usb-SanDisk_Cruzer_Blade_4C53-0:0-part1\nE:ID_BUS=usb\n"
                   "E:ID_VENDOR=SanDisk\nE:ID_VENDOR_ENC=SanDisk\\x20\nE:ID_MODEL=Cruzer_Blade\n"
                   "E:ID_MODEL_ENC=Cruzer\\x20Blade\\x20\\x20\\x20\n"
                   "E:ID_SERIAL=SanDisk_Cruzer_Blade_4C53-0:0\n");
        sys_.write("/sys" + kSataVolume + "/uevent", "DEVNAME=sda2\nDEVTYPE=partition\n");
        sys_.write("/sys" + kSataVolume + "/dev", "8:2\n");
        // The ".." leads from the partition's folder to that of its disk sda. No udev record is
        // written for 8:2, so vendor and model in sysfs are the only source for this disk's name.
        sys_.write("/sys" + kSataVolume + "/../uevent", "DEVNAME=sda\nDEVTYPE=disk\n");
        sys_.write("/sys" + kSataVolume + "/../device/vendor", "ATA     \n");
        sys_.write("/sys" + kSataVolume + "/../device/model", "SAMSUNG MZ7LN256\n");
        sys_.link(
            "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/"
            "sda/sda2",
            "/sys/class/block/sda2");
        sys_.makeDir("/media/stick");
        sys_.makeDir("/srv/daten");
        // The stick is mounted exactly on the folder of E, whereas D lies one level below the
        // mount point of sda2. The share's device is a network name with no block device behind
        // it.
        sys_.write("/proc/self/mounts", "/dev/sda2 " + sys_.path("/srv") + " ext4 rw 0 0\n" +
                                            "/dev/sdb1 " + sys_.path("/media/stick") +
                                            " vfat rw 0 0\n" + "//srv/k " + sys_.path("/mnt/k") +
                                            " cifs rw 0 0\n");
        sys_.makeDir("/mnt/k");
        sys_.write("/TILVERO.INI", "[DRIVES]\r\nE=" + sys_.path("/media/stick") +
                                       "\r\nD=" + sys_.path("/srv/daten") +
                                       "\r\nN=" + sys_.path("/mnt/k") + "\r\n");
    }
    Drives drives() const {
        // The runtime folder is passed explicitly, so XDG_RUNTIME_DIR of the machine running the
        // tests is not read.
        return Drives(*access_, DriveMap(IniAccess(sys_.path("/TILVERO.INI")), ""));
    }

    FakeSystem sys_;
    RecordingCommandRunner* runner_ = nullptr;
    // Must stay below sys_ and runner_: members are initialised in declaration order, and a later
    // initialiser of runner_ would reset the pointer that this call fills in.
    std::unique_ptr<SystemAccess> access_ = sys_.access(&runner_);
};

TEST_F(DevicesTest, InstanceIdentifiersAndNamesOfDrives) {
    EXPECT_EQ(Get_DevInstanceID(*access_, drives(), "E"), kStickVolume);
    EXPECT_EQ(Get_DevInstanceID(*access_, drives(), "d:"), kSataVolume);
    EXPECT_EQ(Get_DevInstanceID(*access_, drives(), "N"), "");  // a network share
    EXPECT_EQ(Get_DevInstanceID(*access_, drives(), "Z"), "");
    EXPECT_EQ(Get_UfDevName(*access_, kStickVolume), "SanDisk Cruzer Blade USB Device");
    EXPECT_EQ(Get_UfDevName(*access_, kSataVolume), "ATA SAMSUNG MZ7LN256");
    EXPECT_EQ(Get_UfDevName(*access_, "/devices/gibt/es/nicht"), "");
    // The text begins like a device path, but its ".." parts must not lead to a name.
    EXPECT_EQ(Get_UfDevName(*access_, "/devices/../../etc"), "");
    EXPECT_EQ(Get_UfDevName(*access_, ""), "");
    // With only ID_SERIAL left in the record, the name is taken from it: underscores become blanks
    // and no "USB Device" is added.
    sys_.write("/run/udev/data/b8:17", "E:ID_SERIAL=Generic_Flash_Disk_1234-0:0\n");
    EXPECT_EQ(Get_UfDevName(*access_, kStickVolume), "Generic Flash Disk 1234-0:0");
}

TEST_F(DevicesTest, AUsbStickIsEjectedInTheThirdRound) {
    EXPECT_TRUE(Eject_Device(*access_, kStickVolume, true));
    // Order matters: the volume sdb1 is unmounted first, then the whole disk sdb is powered off.
    // The last argument, true, shows up as --no-user-interaction on both commands.
    EXPECT_EQ(runner_->calls->size(), 2u);
    EXPECT_EQ(runner_->calls->at(0).argv,
              (Words{"udisksctl", "unmount", "-b", "/dev/sdb1", "--no-user-interaction"}));
    EXPECT_EQ(runner_->calls->at(1).argv,
              (Words{"udisksctl", "power-off", "-b", "/dev/sdb", "--no-user-interaction"}));
    runner_->calls->clear();
    // From the disk (second round) and from the USB device itself (first round).
    EXPECT_TRUE(Eject_Device(*access_, kStickDisk, false));
    // Only the last command is compared, so these two checks say nothing about an unmount before
    // it.
    EXPECT_EQ(runner_->calls->back().argv, (Words{"udisksctl", "power-off", "-b", "/dev/sdb"}));
    EXPECT_TRUE(Eject_Device(*access_, kUsb, false));
    EXPECT_EQ(runner_->calls->back().argv, (Words{"udisksctl", "power-off", "-b", "/dev/sdb"}));
}

TEST_F(DevicesTest, WhatCannotBeEjected) {
    EXPECT_FALSE(Eject_Device(*access_, kSataVolume, true));        // a disk on no USB device
    EXPECT_FALSE(Eject_Device(*access_, kUsb + "/2-1:1.0", true));  // an interface
    EXPECT_FALSE(Eject_Device(*access_, "/devices/weg", true));     // vanished
    EXPECT_FALSE(Eject_Device(*access_, "USBSTOR\\DISK", true));
    EXPECT_TRUE(runner_->calls->empty());
    runner_->answer = [](const RecordingCommandRunner::Call& c) {
        // Only unmount gets exit code 1, a power-off would succeed. The single recorded call
        // therefore shows that the eject stopped after the failed unmount.
        return ProgramResult{true, true, c.argv[1] == "unmount" ? 1 : 0, {}};  // volume busy
    };
    EXPECT_FALSE(Eject_Device(*access_, kStickVolume, true));
    EXPECT_EQ(runner_->calls->size(), 1u);  // not powered off while mounted
}

}  // namespace
}  // namespace portiva
