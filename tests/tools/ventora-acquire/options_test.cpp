// ventora-acquire's command line: arguments to options or to an error.
#include "tools/ventora-acquire/image_writer.h"
#include "tools/ventora-acquire/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace acquire {
namespace {

ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "ventora-acquire");
    return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(AcquireOptions, DefaultsScanColourTiffAt300) {
    const ParseResult result = parse({});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.action, Action::Scan);
    EXPECT_EQ(result.options.transfer, Transfer::Native);
    EXPECT_EQ(result.options.format, Format::Tiff);
    EXPECT_EQ(result.options.mode, Mode::Color);
    EXPECT_EQ(result.options.resolution, 300);
    EXPECT_EQ(result.options.out, "scan.tiff");
    EXPECT_EQ(result.options.show_ui, ShowUi::No);
}

TEST(AcquireOptions, AcceptedArguments) {
    struct Case {
        std::vector<const char*> args;
        Action action;
        Transfer transfer;
        Format format;
        Mode mode;
        int resolution;
        const char* out;
        ShowUi show_ui;
    };
    const Case cases[] = {
        {{"--identity"}, Action::Identity, Transfer::Native, Format::Tiff, Mode::Color, 300, "scan.tiff", ShowUi::No},
        {{"--transfer", "memory", "--mode", "gray"},
         Action::Scan, Transfer::Memory, Format::Tiff, Mode::Gray, 300, "scan.tiff", ShowUi::No},
        {{"--transfer=file", "--format=jpeg", "--resolution=1200"},
         Action::Scan, Transfer::File, Format::Jpeg, Mode::Color, 1200, "scan.jpg", ShowUi::No},
        {{"--format", "bmp", "--out", "page 1.bmp", "--show-ui", "--mode", "lineart"},
         Action::Scan, Transfer::Native, Format::Bmp, Mode::Lineart, 300, "page 1.bmp", ShowUi::Yes},
        {{"--resolution", "1", "--resolution", "32767"},
         Action::Scan, Transfer::Native, Format::Tiff, Mode::Color, 32767, "scan.tiff", ShowUi::No},
        {{"--mode", "sepia", "--help"}, Action::Help, Transfer::Native, Format::Tiff, Mode::Color, 300, "", ShowUi::No},
        {{"--out=x.tif", "--identity", "--transfer", "native"},
         Action::Identity, Transfer::Native, Format::Tiff, Mode::Color, 300, "x.tif", ShowUi::No},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* arg : c.args)
            line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        const ParseResult result = parse(c.args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.options.action, c.action);
        EXPECT_EQ(result.options.transfer, c.transfer);
        EXPECT_EQ(result.options.format, c.format);
        EXPECT_EQ(result.options.mode, c.mode);
        EXPECT_EQ(result.options.resolution, c.resolution);
        EXPECT_EQ(result.options.out, c.out);
        EXPECT_EQ(result.options.show_ui, c.show_ui);
    }
}

TEST(AcquireOptions, TheWindowsDeadlineIsItsOwn) {
    struct Case {
        std::vector<const char*> args;
        int ui_timeout;
        int timeout;
    };
    const Case cases[] = {
        {{"--show-ui"}, 3600, 120},
        {{"--show-ui", "--ui-timeout", "7"}, 7, 120},
        {{"--ui-timeout=32767", "--timeout", "9"}, 32767, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ParseResult result = parse(c.args);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.options.ui_timeout_seconds, c.ui_timeout);
        EXPECT_EQ(result.options.timeout_seconds, c.timeout);
    }
}

TEST(AcquireOptions, RejectedArgumentsSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* error_part;
    };
    const Case cases[] = {
        {{"--transfer", "fax"}, "--transfer must be one of native, memory, file, not \"fax\""},
        {{"--format", "TIFF"}, "--format must be one of tiff, bmp, jpeg"},
        {{"--mode=sepia"}, "--mode must be one of color, gray, lineart, not \"sepia\""},
        {{"--resolution", "0"}, "--resolution must be a whole number"},
        {{"--resolution", "32768"}, "from 1 to 32767"},
        {{"--resolution", "300dpi"}, "not \"300dpi\""},
        {{"--resolution", "-5"}, "not \"-5\""},
        {{"--resolution", " 300"}, "not \" 300\""},
        {{"--resolution", "99999999999999999999"}, "--resolution must be"},
        {{"--resolution"}, "--resolution needs a value"},
        {{"--out", ""}, "--out needs a file name"},
        {{"--identity=yes"}, "--identity takes no value"},
        {{"--show-ui", "--ui-timeout", "0"}, "--ui-timeout must be a whole number of seconds from 1 to 32767"},
        {{"--ui-timeout=forever"}, "not \"forever\""},
        {{"--scan"}, "unknown argument \"--scan\""},
        {{"scan.tiff"}, "unknown argument \"scan.tiff\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ParseResult result = parse(c.args);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error_part), std::string::npos) << result.error;
    }
}

TEST(AcquireOptions, HelpExplainsEveryFlag) {
    const std::string help = usage_text();
    for (const char* flag : {"--identity", "--transfer", "--format", "--mode", "--resolution", "--out",
                             "--show-ui", "--ui-timeout", "--job-list", "--scan-type", "--to-file", "--help"}) {
        SCOPED_TRACE(flag);
        EXPECT_NE(help.find(std::string("  ") + flag), std::string::npos);
    }
}

}  // namespace
}  // namespace acquire

namespace acquire {
namespace {

TEST(AcquireOptions, SizeNamesOrMillimetres) {
    struct SizeCase { const char* text; bool ok; double width; double height; };
    const SizeCase cases[] = {
        {"a4", true, 210.0, 297.0},       {"letter", true, 215.9, 279.4}, {"100x150.5", true, 100.0, 150.5},
        {"x150", false, 0, 0},            {"100x", false, 0, 0},          {"0x10", false, 0, 0},
        {"10x-3", false, 0, 0},           {"A4", false, 0, 0},            {"10by20", false, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        double width = -1.0, height = -1.0;
        EXPECT_EQ(parse_size(c.text, width, height), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(width, c.width);
            EXPECT_DOUBLE_EQ(height, c.height);
        }
    }
    const char* argv[] = {"ventora-acquire", "--size", "a5"};
    const ParseResult bad = parse_options(3, argv);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("--size must be a4, letter or WIDTHxHEIGHT"), std::string::npos);
}

TEST(AcquireOptions, FormatFollowsTheOutputExtensionUnlessGiven) {
    struct FormatCase { std::vector<const char*> args; Format format; };
    const FormatCase cases[] = {
        {{"--out", "page.BMP"}, Format::Bmp},
        {{"--out", "page.jpg"}, Format::Jpeg},
        {{"--out", "dir.v2/page"}, Format::Tiff},
        {{"--out", "page.bmp", "--format", "jpeg"}, Format::Jpeg},
        {{"--format", "bmp", "--out", "page.tif"}, Format::Bmp},
    };
    for (const FormatCase& c : cases) {
        std::vector<const char*> argv = {"ventora-acquire"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ParseResult result = parse_options(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.options.format, c.format) << c.args[1];
    }
}

TEST(AcquireOptions, SeveralImagesAreNumbered) {
    EXPECT_EQ(numbered_path("scan.tiff", 1, 1), "scan.tiff");
    EXPECT_EQ(numbered_path("scan.tiff", 2, 3), "scan-2.tiff");
    EXPECT_EQ(numbered_path("out.d/scan", 1, 2), "out.d/scan-1");
}

// A job list, with or without a scan type and jobs to files; either of those
// alone, an empty file name, an unknown type and a job number out of range
// are refused with what is wrong.
TEST(AcquireOptions, BatchFlagsNameAJobListAndHowItIsScanned) {
    struct Case {
        std::vector<const char*> args;
        const char* job_list;
        ScanType scan_type;
        bool scan_type_given;
        const char* error;
        std::vector<int> to_file;
    };
    const Case cases[] = {
        {{"--job-list", "jobs.twn"}, "jobs.twn", ScanType::Multiple, false, ""},
        {{"--job-list", "jobs.twn", "--to-file", "2"}, "jobs.twn", ScanType::Multiple, false, "", {2}},
        {{"--to-file=1,3,255", "--job-list", "j.twn"}, "j.twn", ScanType::Multiple, false, "", {1, 3, 255}},
        {{"--to-file", "2"}, "", ScanType::Multiple, false, "--to-file needs --job-list"},
        {{"--job-list", "j.twn", "--to-file", "0"}, "", ScanType::Multiple, false,
         "--to-file must be job numbers from 1 to 255 (\"2\" or \"1,3\"), not \"0\""},
        {{"--job-list", "j.twn", "--to-file", "1,,2"}, "", ScanType::Multiple, false,
         "--to-file must be job numbers from 1 to 255 (\"2\" or \"1,3\"), not \"1,,2\""},
        {{"--job-list", "j.twn", "--to-file", "256"}, "", ScanType::Multiple, false,
         "--to-file must be job numbers from 1 to 255 (\"2\" or \"1,3\"), not \"256\""},
        {{"--scan-type=batch", "--job-list=my jobs.twn"}, "my jobs.twn", ScanType::Batch, true, ""},
        {{"--job-list", "a.twn", "--scan-type", "multiple"}, "a.twn", ScanType::Multiple, true, ""},
        {{"--scan-type", "batch"}, "", ScanType::Batch, true, "--scan-type needs --job-list"},
        {{"--job-list="}, "", ScanType::Multiple, false, "--job-list needs a file name"},
        {{"--job-list", "a.twn", "--scan-type", "pass"}, "", ScanType::Multiple, false,
         "--scan-type must be one of multiple, batch, not \"pass\""},
        {{"--job-list"}, "", ScanType::Multiple, false, "--job-list needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.args.size() << " arguments, first " << c.args[0]);
        const ParseResult result = parse(c.args);
        if (*c.error != '\0') {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, c.error);
            continue;
        }
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.options.batch.job_list, c.job_list);
        EXPECT_EQ(result.options.batch.scan_type, c.scan_type);
        EXPECT_EQ(result.options.batch.scan_type_given, c.scan_type_given);
        EXPECT_EQ(result.options.batch.to_file, c.to_file);
    }
}

}  // namespace
}  // namespace acquire
