/*
 * Formats system, version and memory figures as text lines and reads those figures from the
 * running Linux system. The readers hand plain values to the formatters, which ask the system
 * nothing. When uname or sysinfo fails, zeros or empty text come back and still format.
 */
#include "system_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

namespace plenvo {

QString osLine(const OsVersion& os) {
    using F = OsVersion::Family;
    QString name = os.name;
    std::uint32_t build = os.build;
    switch (os.family) {
        case F::Windows95:
            name = QStringLiteral("Windows 95");
            // Keeps the low 16 bits, as the upper half is not part of the build number here:
            // 0x040A08AE prints as 2222.
            build &= 0xFFFF;
            break;
        case F::WindowsNT:
            name = QStringLiteral("Windows NT");
            break;
        case F::Unix:
            break;
        case F::Other:
            return QStringLiteral("Windows %1.%2").arg(os.major).arg(os.minor);
    }
    QString line =
        QStringLiteral("%1 %2.%3 (Build %4").arg(name).arg(os.major).arg(os.minor).arg(build);
    if (!os.servicePack.isEmpty()) line += QStringLiteral(": ") + os.servicePack;
    return line + QLatin1Char(')');
}

QString versionLine(const QString& version) {
    static const QRegularExpression four(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch m = four.match(version);
    if (!m.hasMatch()) return QStringLiteral("Version ");
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QString::number(m.captured(i).toUInt());
    return QStringLiteral("Version ") + parts.join(QLatin1Char('.'));
}

QString memoryLine(std::uint64_t bytes, const QLocale& locale) {
    QLocale grouped = locale;
    // Clears any option that omits group separators; the division above it rounds down, so 1536
    // bytes give "1 KB".
    grouped.setNumberOptions({});
    return grouped.toString(static_cast<qulonglong>(bytes / 1024)) + QStringLiteral(" KB");
}

OsVersion currentOsVersion() {
    OsVersion os;
    os.family = OsVersion::Family::Unix;
    utsname u{};
    if (uname(&u) == 0) {
        os.name = QString::fromLocal8Bit(u.sysname);
        // "6.1.0-18-amd64": major, minor and the third number as the build.
        static const QRegularExpression numbers(
            QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
        const QRegularExpressionMatch m = numbers.match(QString::fromLocal8Bit(u.release));
        if (m.hasMatch()) {
            // A group missing from the release text is captured empty and converts to 0, so "6.1"
            // gives build 0.
            os.major = m.captured(1).toInt();
            os.minor = m.captured(2).toInt();
            os.build = m.captured(3).toUInt();
        }
    }
    os.servicePack = QSysInfo::prettyProductName();  // the distribution's name (os-release)
    return os;
}

std::uint64_t physicalMemory() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // Total memory is counted in blocks of mem_unit bytes; widening before multiplying keeps a
    // 32-bit product from overflowing.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

QString programVersion() {
#ifdef PLENVO_VERSION
    return QStringLiteral(PLENVO_VERSION);
#else
    return {};
#endif
}

}  // namespace plenvo
