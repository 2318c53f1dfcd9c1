// The whole network path through the engine's exports: the discovery
// chooser finds the scanner of a running qvnetworkui on 127.0.0.1, the
// engine opens it through the network module with the sharing program's
// default account, and a preview and a colour and a line-art frame come out
// byte for byte as the same scans of the same simulated scanner done here.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/device_module.h"
#include "interfaces/engine.h"
#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "platform/win/library.h"
#include "platform/win/system_folder.h"
#include "tests/engine/engine_fixture.h"
#include "tests/sealed_folder.h"

extern char** environ;

extern "C" {
int32_t QVeInitEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeReleaseScanner(void);
int32_t QVeGetScannerCapabilities(ScannerCapabilities*);
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeScan(ScanBatchHeader*);
int32_t QVeProcessImage(int32_t, ScanJob*);
}

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kSimulatorExtras = "Description=Lumora 900\nManufacturer=NELO\nUnitAttentionAfterReset=0\n";

// A port nothing holds at the moment of asking.
uint16_t free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sharing program in a system folder of its own, as a child process.
class SharingProgram {
public:
    SharingProgram(const std::string& simulator, const std::string& net_settings) {
        char pattern[] = "/tmp/qvnetworkui-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        const std::string system = VENTORA_SYSTEM_DIR;
        for (const char* name : {"qvnetworkui", "libventora_win.so", "libventora_ui.so", "libQVScsi.so",
                                 "libQVFireWire.so", "libSTI.so", "libSetupApi.so", "libCfgMgr32.so",
                                 "libQVLocalChooser.so", "libSimScanner.so", "NeloModules.ini", "RurOrer.loc"})
            fs::copy_file(system + name, m_folder + "/" + name);
        std::ofstream(m_folder + "/SimScanner.ini") << simulator;
        std::ofstream(m_folder + "/NetScan.ini") << net_settings;
        std::ofstream(m_folder + "/QVNetworkUI.ini") << "[NetworkUI]\nBindAddress=127.0.0.1\n";
        m_seal.seal(m_folder);
    }
    ~SharingProgram() {
        stop();
        m_seal.release();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    bool start() {
        const std::string program = m_folder + "/qvnetworkui";
        std::vector<std::string> env_text{"VENTORA_HOME=" + m_folder + "/"};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "VENTORA_HOME=", 13) != 0)
                env_text.emplace_back(*e);
        }
        std::vector<char*> env;
        for (auto& e : env_text)
            env.push_back(e.data());
        env.push_back(nullptr);
        char foreground[] = "--foreground";
        char* argv[] = {const_cast<char*>(program.c_str()), foreground, nullptr};
        return ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, env.data()) == 0;
    }
    // SIGTERM, then a bounded wait; true when it ended cleanly.
    bool stop() {
        if (m_pid <= 0)
            return true;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(10ms);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        return false;
    }
    // The program inherits the test's user folder and keeps its data there.
    std::string log() const { return read_file(platform::user_folder_path() + "NetShare/qvnetworkui.log"); }

private:
    std::string m_folder;
    tests_support::SealedFolder m_seal;
    pid_t m_pid = 0;
};

struct FrameSpec {
    uint32_t kind;
    uint16_t dpi;
    int32_t left, top, width, height;  // 1/1200 inch
    const char* file;
};

class NetworkScanEndToEnd : public engine_test::RealSystem {
protected:
    void SetUp() override {
        RealSystem::SetUp();
        write_simulator(kSimulatorExtras);
        for (const char* name : {"libQVNetScan.so", "libQVNetworkChooser.so"})
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        const std::string ports = "CommandPort=" + std::to_string(free_port(SOCK_STREAM)) +
                                  "\nDataPort=" + std::to_string(free_port(SOCK_STREAM)) +
                                  "\nDiscoveryPort=" + std::to_string(free_port(SOCK_DGRAM)) + "\n";
        ASSERT_TRUE(m_folder.write_file("NetScan.ini", "[NetScan]\nDiscoveryAddress=127.0.0.1\nReplyTimeout=60000\n" +
                                                           ports));
        m_server = std::make_unique<SharingProgram>(read_file(m_folder.path() + "SimScanner.ini"),
                                                    "[NetScan]\n" + ports);
        ASSERT_TRUE(m_server->start());
    }
    void TearDown() override {
        RealSystem::TearDown();
        if (m_chooser != nullptr)
            platform::FreeLibrary(m_chooser);
        if (m_server) {
            EXPECT_TRUE(m_server->stop()) << m_server->log();
        }
    }

    // The network chooser's first record, asking until the program answers.
    bool discover(ScannerListRecord* found) {
        m_chooser = platform::LoadLibraryA("QVNetworkChooser.dll");
        auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(m_chooser, "QVcGetScannerList"));
        if (get == nullptr)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            ScannerListFilter filter{};
            filter.NetworkFlag = 1;
            ScannerListRecord* list = nullptr;
            int16_t count = 0;
            if (get(&filter, &list, &count) == 0 && count > 0) {
                *found = list[0];
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<ScanBatchEntry> make_entry(const FrameSpec& spec, const std::string& prefix) {
        auto entry = std::make_unique<ScanBatchEntry>();
        std::memset(entry.get(), 0, sizeof *entry);
        ScanJob& job = entry->Job;
        EXPECT_EQ(QVeProcessImage(QV_CMD_OPEN_PREVIEW, &job), 0);
        job.ImageData = nullptr;
        job.ImageKind = spec.kind;
        job.OutputColor = 1;
        job.GreySource = 2;
        job.BitsPerSample = spec.kind == QV_IMAGE_LINE_ART ? 1 : 8;
        job.ScaleX = job.ScaleY = 100;
        job.OutputDpiX = job.OutputDpiY = spec.dpi;
        job.RectDpi = 1200;
        entry->FrameRect[0] = spec.left;
        entry->FrameRect[1] = spec.top;
        entry->FrameRect[2] = spec.left + spec.width;
        entry->FrameRect[3] = spec.top + spec.height;
        entry->FileType = QV_FILE_BMP;
        std::snprintf(entry->OutputPath, sizeof entry->OutputPath, "%s%s%s", m_folder.scratch_path().c_str(),
                      prefix.c_str(), spec.file);
        return entry;
    }

    struct Result {
        std::vector<uint8_t> preview;
        std::vector<std::string> files;
    };

    // A preview and a colour and a line-art frame of the chosen scanner.
    Result preview_and_scan(ScannerListRecord* record, const std::string& prefix) {
        Result result;
        EXPECT_EQ(QVeInitEngine(), 0);
        EXPECT_EQ(QVeChooseScanner(record), 0);
        ScannerCapabilities caps{};
        EXPECT_EQ(QVeGetScannerCapabilities(&caps), 0);

        PreviewRequest request{};
        request.Left = 100;
        request.Top = 100;
        request.Width = 200;
        request.Height = 150;
        request.ResolutionX = request.ResolutionY = 50;
        request.Source = QV_SOURCE_FLATBED;
        request.FrameByte34 = 1;
        {
            engine_test::NoticeRecorder recorder;
            EXPECT_EQ(QVePreviewAsync(&request, &engine_test::NoticeRecorder::callback, 0), 0);
            EXPECT_TRUE(recorder.wait_for_end(60s));
            EXPECT_EQ(recorder.folded_codes(), (std::vector<int32_t>{201, 202, 203}));
            result.preview = recorder.data(NOTIFY_PREVIEW_DATA);
        }
        // The preview's thread still tidies up after its last notice; the
        // engine answers busy until it has.
        EXPECT_TRUE(engine::engine_object()->join_worker(10000));

        const FrameSpec specs[] = {
            {QV_IMAGE_COLOR, 300, 1200, 1200, 1200, 2400, "colour.bmp"},
            {QV_IMAGE_LINE_ART, 600, 1200, 3600, 1210, 970, "lineart.bmp"},
        };
        std::unique_ptr<ScanBatchEntry> entries[2];
        for (int i = 0; i < 2; ++i)
            entries[i] = make_entry(specs[i], prefix);
        entries[0]->Next = entries[1].get();
        ScanBatchHeader header{};
        header.FirstEntry = entries[0].get();
        header.Source = QV_SOURCE_FLATBED;
        header.Mode = QV_BATCH_FRAME_BY_FRAME;
        header.EntryCount = 2;
        EXPECT_EQ(QVeScan(&header), 0) << (m_server ? m_server->log() : std::string());
        for (const auto& entry : entries)
            result.files.push_back(read_file(entry->OutputPath));
        EXPECT_EQ(QVeReleaseScanner(), 0);
        return result;
    }

    std::unique_ptr<SharingProgram> m_server;
    HMODULE m_chooser = nullptr;
};

TEST_F(NetworkScanEndToEnd, ChosenNetworkScannerScansAsTheLocalOne) {
    ScannerListRecord network{};
    ASSERT_TRUE(discover(&network)) << m_server->log();
    EXPECT_STREQ(network.ServerAddress, "127.0.0.1");
    CredentialBlock credentials{};
    std::strcpy(credentials.UserName, "Hoven");
    std::strcpy(credentials.Password, "Hoven");
    network.Credentials = &credentials;
    const Result remote = preview_and_scan(&network, "net_");
    ScannerListRecord local = scsi_record();
    const Result here = preview_and_scan(&local, "local_");

    ASSERT_FALSE(here.preview.empty());
    EXPECT_TRUE(remote.preview == here.preview) << "preview bytes";
    ASSERT_EQ(remote.files.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "colour" : "line art");
        ASSERT_GT(here.files[i].size(), 54u);
        EXPECT_TRUE(remote.files[i] == here.files[i]) << remote.files[i].size() << " vs " << here.files[i].size();
    }
}

}  // namespace
