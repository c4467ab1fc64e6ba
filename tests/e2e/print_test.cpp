// The program against a real print system: a private cupsd with CUPS-PDF
// queues, and the PDFs they write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/print/print_server.h"
#include "report/page.h"
#include "tests/support/harness.h"

namespace e2e {
namespace {

std::string Invoice(int items, const std::string& danfe_options, int number = 1234) {
  std::string file = "[ide]\nnNF=" + std::to_string(number) + "\nserie=1\n[Danfe]\n" +
                     danfe_options + "[DadosNota]\nnum_itens_na_nota=" + std::to_string(items) +
                     "\n";
  for (int i = 1; i <= items; ++i)
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=P" + std::to_string(i) +
            "\nxProd=ITEM\nqCom=1\nvUnCom=1.00\nvProd=1.00\n";
  return file;
}

class PrintTest : public PrintServerTest {
 protected:
  static void SetUpTestSuite() { StartPrintServer({"PDFCreator", "Default"}, "Default"); }

  // Runs build/danfe on the file without a display.
  Result Danfe(const std::string& invoice, const std::string& server = "") {
    const auto file = dir_.Write("nota.ini", invoice);
    return Exec({DanfeBinary(), file.string()},
                {{"CUPS_SERVER", server.empty() ? cups().server() : server},
                 {"DISPLAY", ""},
                 {"WAYLAND_DISPLAY", ""}});
  }

  TempDir dir_;
};

TEST_F(PrintTest, OptionsChooseTheQueue) {
  struct Case {
    const char* options;
    const char* queue;
  };
  const Case cases[] = {
      {"Exportar=S\n", "PDFCreator"},
      {"Preview=N\nExportar=S\nLayoutIden=quirena\n", "PDFCreator"},
      {"LayoutIden=quirena\nshowSetup=S\n", "Default"},
      {"showSetup=N\n", "Default"},
      {"showSetup=\n", "Default"},
      {"Exportar=s\nshowSetup=s\n", "Default"},
  };
  for (const auto& c : cases) {
    cups().Clear();
    const Result r = Danfe(Invoice(85, c.options));
    EXPECT_EQ(r.status, 0) << c.options << r.err;
    const auto pdfs = cups().Pdfs(c.queue);
    ASSERT_EQ(pdfs.size(), 1u) << c.options;
    const auto info = PdfInfo(pdfs.front());
    // The queue names the file after the job.
    EXPECT_EQ(pdfs.front().filename().string().substr(0, 6), "DANFE_") << c.options;
    EXPECT_EQ(info.at("Title"), "DANFE") << c.options;
    EXPECT_EQ(info.at("Pages"), "3") << c.options;
    EXPECT_EQ(info.at("Page size"), "595 x 842 pts (A4)");
    // Asked for by name, whatever the queue's default paper.
    EXPECT_EQ(cups().LastJobAttribute("media"), "iso_a4_210x297mm") << c.options;
    const char* other = std::string(c.queue) == "Default" ? "PDFCreator" : "Default";
    EXPECT_TRUE(cups().Pdfs(other).empty()) << c.options;
  }
}

// A print asks the server what it needs and no more, as lp does, and never
// for the whole list of destinations, which makes libcups look for printers
// on the network: the queue names (the connection's first answer), the
// destination, its information, the job, its document, and the job's state.
// The queues hold their jobs, so that no driver's requests mix with the
// program's.
TEST(RequestTest, EachPrintAsksOnlyWhatItNeeds) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  const PrivateCups cups({}, "");
  cups.AddHeldQueue("PDFCreator", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd");
  cups.AddHeldQueue("Default", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd", /*make_default=*/true);
  struct Case {
    const char* options;
    std::vector<std::string> operations;
  };
  const Case cases[] = {
      {"Exportar=S\n",
       {"CUPS-Get-Printers", "Get-Printer-Attributes", "Get-Printer-Attributes", "Create-Job",
        "Send-Document", "Get-Job-Attributes"}},
      {"showSetup=N\n",
       {"CUPS-Get-Printers", "CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job",
        "Send-Document", "Get-Job-Attributes"}},
  };
  const TempDir dir;
  for (const Case& c : cases) {
    cups.ForgetOperations();
    const auto file = dir.Write("nota.ini", Invoice(3, c.options));
    const Result r =
        Exec({DanfeBinary(), file.string()}, {{"CUPS_SERVER", cups.server()}, {"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The server logs a request once it has answered it: the last line may
    // come a moment after the program ended.
    std::vector<std::string> operations = cups.Operations();
    for (int i = 0; i < 50 && operations.size() < c.operations.size(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      operations = cups.Operations();
    }
    EXPECT_EQ(operations, c.operations) << c.options;
  }
}

// A look-up made ahead, while the sheets are made, serves the one print it
// was for: a print to another printer looks its own up, a look-up that
// failed fails its print as the print would have failed by itself, and the
// next print asks the server again.
TEST(LookUpTest, ServesThePrintItWasFor) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  const PrivateCups cups({"PDFCreator", "Default"}, "Default");
  setenv("CUPS_SERVER", cups.server().c_str(), 1);
  const report::Document sheet{.page_width = report::Tenths(2100),
                               .page_height = report::Tenths(2970),
                               .title = "DANFE_1",
                               .pages = {report::Page(1, {})}};
  const auto job = [](const std::string& printer) {
    return platform::PrintJob{
        .printer = printer, .job_name = "DANFE_1", .copies = 1, .options = {}, .paper = {}};
  };
  platform::PrintServer server;

  EXPECT_NO_THROW(server.LookUp("Missing"));
  server.Print(sheet, job("PDFCreator"));
  server.LookUp("Missing");
  try {
    server.Print(sheet, job("Missing"));
    ADD_FAILURE() << "printed on a missing printer";
  } catch (const platform::PrintError& e) {
    EXPECT_EQ(e.kind(), platform::PrintError::Kind::kPrinterMissing);
    EXPECT_EQ(e.name(), "Missing");
  }
  server.LookUp("");
  server.Print(sheet, job(""));
  server.Print(sheet, job(""));

  cups.WaitForJobs();
  EXPECT_EQ(cups.Pdfs("PDFCreator").size(), 1u);
  EXPECT_EQ(cups.Pdfs("Default").size(), 2u);
}

// The sheet label counts the sheets the report really has: 27 item rows
// fit on one sheet.
TEST_F(PrintTest, SheetLabelsShowTheRealCount) {
  struct Case {
    int items;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {27, {"FL 1/1"}},
      {28, {"FL 1/2", "FL 2/2"}},
      {85, {"FL 1/3", "FL 2/3", "FL 3/3"}},
  };
  for (const auto& c : cases) {
    cups().Clear();
    ASSERT_EQ(Danfe(Invoice(c.items, "Exportar=S\n")).status, 0);
    const auto pdfs = cups().Pdfs("PDFCreator");
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(PdfInfo(pdfs.front()).at("Pages"), std::to_string(c.labels.size()));
    const std::string text = PdfText(pdfs.front());
    for (const auto& label : c.labels)
      EXPECT_NE(text.find(label), std::string::npos) << c.items << " items: " << label;
  }
}

// Descriptions of one to three lines make the sheets; none of the 200 items
// may go missing on the way to paper.
TEST_F(PrintTest, EveryItemReachesPaperOnce) {
  std::mt19937 rng(42);
  std::string file = "[Danfe]\nExportar=S\n[DadosNota]\nnum_itens_na_nota=200\n";
  for (int i = 1; i <= 200; ++i) {
    std::string description = "PRODUTO";
    const int words = std::uniform_int_distribution<int>(0, 14)(rng);
    for (int w = 0; w < words; ++w) description += " COMPONENTE";
    char code[16];
    std::snprintf(code, sizeof code, "K%04dX", i);
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=" + code + "\nxProd=" + description +
            "\nqCom=1\nvUnCom=1.00\nvProd=1.00\n";
  }
  ASSERT_EQ(Danfe(file).status, 0);
  const auto pdfs = cups().Pdfs("PDFCreator");
  ASSERT_EQ(pdfs.size(), 1u);
  const int sheets = std::stoi(PdfInfo(pdfs.front()).at("Pages"));
  EXPECT_GT(sheets, 4);
  const std::string text = PdfText(pdfs.front());
  auto count = [&](const std::string& word) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++n;
    return n;
  };
  for (int i = 1; i <= 200; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "K%04dX", i);
    EXPECT_EQ(count(code), 1u) << code;
  }
  for (int n = 1; n <= sheets; ++n) {
    const std::string label = "FL " + std::to_string(n) + "/" + std::to_string(sheets);
    EXPECT_EQ(count(label), 1u) << label;
  }
}

// A print server starts one run per invoice, dozens at the same moment: half
// of them print on the PDF printer, half write one and the same file.
TEST_F(PrintTest, ManyRunsAtOnce) {
  constexpr int kRuns = 20;
  const TempDir out;
  const auto shared = out.path() / "nota.pdf";
  // Invoices 101.. print, 201.. go to the shared file.
  std::vector<std::string> files;
  for (int i = 0; i < kRuns; ++i) {
    files.push_back(
        dir_.Write("print" + std::to_string(i) + ".ini", Invoice(3, "Exportar=S\n", 101 + i))
            .string());
    files.push_back(dir_.Write("file" + std::to_string(i) + ".ini",
                               Invoice(3, "ArquivoPDF=" + shared.string() + "\n", 201 + i))
                        .string());
  }
  std::vector<Result> results(files.size());
  {
    std::latch start(static_cast<std::ptrdiff_t>(files.size()));
    std::vector<std::jthread> runs;
    for (size_t i = 0; i < files.size(); ++i)
      runs.emplace_back([&, i] {
        start.arrive_and_wait();
        results[i] =
            Exec({DanfeBinary(), files[i]},
                 {{"CUPS_SERVER", cups().server()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 120);
      });
  }
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(results[i].status, 0) << files[i] << ": " << results[i].err;

  // Which of the invoices first..first+kRuns-1 a PDF shows.
  auto numbers_in = [&](const std::filesystem::path& pdf, int first) {
    const std::string text = PdfText(pdf);
    std::vector<int> found;
    for (int n = first; n < first + kRuns; ++n)
      if (text.find("000.000." + std::to_string(n)) != std::string::npos) found.push_back(n);
    return found;
  };
  const auto pdfs = cups().Pdfs("PDFCreator");
  EXPECT_EQ(pdfs.size(), static_cast<size_t>(kRuns));
  std::map<int, int> jobs_of;
  for (const auto& pdf : pdfs) {
    const auto found = numbers_in(pdf, 101);
    EXPECT_EQ(found.size(), 1u) << pdf;
    for (int n : found) ++jobs_of[n];
  }
  for (int n = 101; n < 101 + kRuns; ++n) EXPECT_EQ(jobs_of[n], 1) << "invoice " << n;
  EXPECT_TRUE(cups().Pdfs("Default").empty());

  // The shared path holds one whole PDF of one of the runs, and nothing else
  // was left beside it.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"nota.pdf"});
  const Result check = Exec({"/usr/bin/qpdf", "--check", shared.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(numbers_in(shared, 201).size(), 1u);
}

TEST_F(PrintTest, NothingIsPrinted) {
  struct Case {
    const char* invoice;
    int status;
    const char* message;  // on standard error
  };
  const std::string printable = Invoice(3, "Exportar=S\n");
  const Case cases[] = {
      {"[CHAVEACESSO]\nID=43241212345678000190550010000012341000012345\n[Danfe]\nExportar=S\n", 0,
       ""},
      {"[ProtocoloRecebimento]\nnProt=143240000012345\n[Danfe]\nExportar=S\n", 0, ""},
      {"[ide]\nserie=\n[Danfe]\nExportar=S\n", 1, "Danfe: '' is not a valid integer value.\n"},
      {"[Danfe]\nPreview=S\nExportar=S\n", 1,
       "Danfe: A opção Preview=S precisa de uma janela, mas não há tela gráfica (DISPLAY); nada "
       "foi impresso.\n"},
      {"[Danfe]\n", 1,
       "Danfe: A opção showSetup=S precisa de uma janela, mas não há tela gráfica (DISPLAY); nada "
       "foi impresso.\n"},
  };
  for (const auto& c : cases) {
    const Result r = Danfe(c.invoice);
    EXPECT_EQ(r.status, c.status) << c.invoice;
    EXPECT_EQ(r.err, c.message) << c.invoice;
    EXPECT_TRUE(cups().Pdfs("PDFCreator").empty()) << c.invoice;
    EXPECT_TRUE(cups().Pdfs("Default").empty()) << c.invoice;
  }
}

TEST_F(PrintTest, BadArguments) {
  const std::string binary = DanfeBinary();
  const std::map<std::string, std::string> env = {{"CUPS_SERVER", cups().server()},
                                                  {"DISPLAY", ""}};
  Result r = Exec({binary}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Danfe: Parâmetro Inválido\n");
  r = Exec({binary, "", dir_.Write("nota.ini", "").string()}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Danfe: Parâmetro Inválido\n");
  r = Exec({binary, "/no/such file.ini"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Danfe: O Arquivo informado \"/no/such file.ini\"  não existe\n");
  r = Exec({binary, dir_.path().string()}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Danfe: O Arquivo informado \"" + dir_.path().string() + "\"  não existe\n");
}

// Queue sets of their own, each on a server of its own.
struct QueueCase {
  std::vector<std::string> queues;
  std::string default_queue;
  std::string expected_queue;  // empty: no job
  int status;
  std::string message;
};

TEST(PrinterChoiceTest, PdfCreatorByWholeNameIgnoringCase) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  const QueueCase cases[] = {
      {{"pdfcreator", "Default"}, "Default", "pdfcreator", 0, ""},
      {{"PDFCreator2", "Default"}, "Default", "Default", 0, ""},
      {{}, "", "", 1, "Danfe: Nenhuma impressora está instalada; o DANFE não foi impresso.\n"},
  };
  for (const auto& c : cases) {
    PrivateCups cups(c.queues, c.default_queue);
    TempDir dir;
    const auto file = dir.Write("nota.ini", Invoice(3, "Exportar=S\n"));
    const Result r =
        Exec({DanfeBinary(), file.string()}, {{"CUPS_SERVER", cups.server()}, {"DISPLAY", ""}});
    EXPECT_EQ(r.status, c.status) << c.expected_queue << r.err;
    EXPECT_EQ(r.err, c.message);
    for (const auto& queue : c.queues)
      EXPECT_EQ(cups.Pdfs(queue).size(), queue == c.expected_queue ? 1u : 0u) << queue;
  }
}

// The data file as a run without a display reads it, on `cups`.
Result DirectRun(const PrivateCups& cups, const std::string& options,
                 const std::map<std::string, std::string>& env = {}) {
  TempDir dir;
  const auto file = dir.Write("nota.ini", Invoice(3, options));
  std::map<std::string, std::string> all = {{"CUPS_SERVER", cups.server()}, {"DISPLAY", ""}};
  all.insert(env.begin(), env.end());
  return Exec({DanfeBinary(), file.string()}, all);
}

// Every job the server knows, queued or done, as lpstat lists them.
std::string Jobs(const PrivateCups& cups) {
  return Exec({"/usr/bin/lpstat", "-h", cups.server(), "-W", "all", "-o"}).out;
}

// Servers whose policy lets only authenticated users make jobs and read
// them. libcups answers with the peer credential on the socket, no password
// to type.
TEST(AuthenticationTest, DirectPrints) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  for (const char* options : {"Exportar=S\n", "showSetup=N\n"}) {
    SCOPED_TRACE(options);
    const std::string queue = options[0] == 'E' ? "PDFCreator" : "Default";
    PrivateCups cups({"PDFCreator", "Default"}, "Default", false, JobPolicy::kPeerCredential);
    const Result r = DirectRun(cups, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* q : {"PDFCreator", "Default"})
      EXPECT_EQ(cups.Pdfs(q).size(), q == queue ? 1u : 0u) << q;
  }
}

// A server that wants a password gets none: the run says so within the
// bounded wait, and nothing is printed.
TEST(AuthenticationTest, DirectPrintsWhereAPasswordIsWanted) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  if (!CupsdCanRefusePeerCredentials()) {
    GTEST_SKIP() << "this cupsd always takes root's peer credential: no server here wants a "
                    "password from root";
  }
  const std::string asked =
      "Danfe: O servidor de impressão pediu autenticação para imprimir na impressora \"";
  for (const auto& [options, queue] :
       {std::pair{"Exportar=S\n", "PDFCreator"}, std::pair{"showSetup=N\n", "Default"}}) {
    SCOPED_TRACE(options);
    PrivateCups cups({"PDFCreator", "Default"}, "Default", false, JobPolicy::kPassword);
    const auto start = std::chrono::steady_clock::now();
    const Result r = DirectRun(cups, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, asked + queue + "\"; o DANFE não foi impresso.\n");
    for (const char* q : {"PDFCreator", "Default"}) EXPECT_TRUE(cups.Pdfs(q).empty()) << q;
    EXPECT_EQ(Jobs(cups), "");
  }
}

// The same servers through the print dialog, OK pressed on the default
// printer.
TEST(AuthenticationTest, PrintDialog) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  std::vector<JobPolicy> policies = {JobPolicy::kPeerCredential};
  if (CupsdCanRefusePeerCredentials()) policies.push_back(JobPolicy::kPassword);
  for (const JobPolicy policy : policies) {
    const bool prints = policy == JobPolicy::kPeerCredential;
    SCOPED_TRACE(prints ? "peer credential" : "password");
    Xvfb screen;
    PrivateCups cups({"PDFCreator", "Default"}, "Default", false, policy);
    TempDir dir;
    const auto file = dir.Write("nota.ini", Invoice(3, ""));
    Background program({DanfeBinary(), file.string()}, {{"DISPLAY", screen.display()},
                                                        {"CUPS_SERVER", cups.server()},
                                                        {"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long dialog = FindWindow(screen.display(), "^Imprimir DANFE$");
    ASSERT_NE(dialog, 0u) << "no print dialog";
    PressKeys(screen.display(), dialog, "Return");
    if (prints) {
      EXPECT_EQ(program.Wait(30), 0);
      EXPECT_EQ(cups.Pdfs("Default").size(), 1u);
      continue;
    }
    // The error box, then the empty main window until it is closed.
    ASSERT_TRUE(DismissErrorBoxAndMainWindow(screen.display()));
    EXPECT_EQ(program.Wait(10), 1);
    EXPECT_EQ(Jobs(cups), "");
    EXPECT_TRUE(cups.Pdfs("Default").empty());
  }
}

// An instance of a queue with saved options set as the default
// destination, by lpoptions in the user's ~/.cups/lpoptions and in the
// system's lpoptions: a direct print goes to its queue with those options;
// PDFCreator named by the data file is the queue itself, without them.
// HOME and CUPS_SERVERROOT are the test's own, so that the machine's files
// are neither read nor written.
TEST(DestinationTest, DefaultInstanceWithSavedOptions) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
  PrivateCups cups({"PDFCreator", "Default"}, "Default", true);
  const TempDir config;
  const std::filesystem::path home = config.path() / "home";
  const std::filesystem::path no_home = config.path() / "no-home";
  const std::filesystem::path system_root = config.path() / "etc";
  const std::filesystem::path no_system_root = config.path() / "no-etc";
  for (const auto& folder : {home, no_home, system_root, no_system_root})
    std::filesystem::create_directories(folder);
  const std::map<std::string, std::string> user = {{"HOME", home.string()},
                                                   {"CUPS_SERVERROOT", no_system_root.string()}};
  for (const std::vector<std::string>& lpoptions :
       {std::vector<std::string>{"-p", "PDFCreator/dois", "-o", "sides=two-sided-long-edge"},
        std::vector<std::string>{"-d", "PDFCreator/dois"}}) {
    std::vector<std::string> argv = {"/usr/bin/lpoptions", "-h", cups.server()};
    argv.insert(argv.end(), lpoptions.begin(), lpoptions.end());
    const Result set = Exec(argv, user);
    ASSERT_EQ(set.status, 0) << set.err;
  }
  // Run by root, the lpoptions of CUPS 2.4.10 writes the system's file (in
  // CUPS_SERVERROOT), 2.4.2's the user's: what it wrote is the user's file.
  if (!std::filesystem::exists(home / ".cups/lpoptions") &&
      std::filesystem::exists(no_system_root / "lpoptions")) {
    std::filesystem::create_directories(home / ".cups");
    std::filesystem::rename(no_system_root / "lpoptions", home / ".cups/lpoptions");
  }
  ASSERT_TRUE(std::filesystem::exists(home / ".cups/lpoptions"));
  std::ofstream(system_root / "lpoptions") << "Default PDFCreator/dois sides=two-sided-long-edge\n";
  const std::map<std::string, std::string> system = {{"HOME", no_home.string()},
                                                     {"CUPS_SERVERROOT", system_root.string()}};

  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* options;
    const char* sides;                 // empty: none sent, the queue's own default
    const char* queue = "PDFCreator";  // empty: no job
    std::string err = "";
  };
  const Case cases[] = {
      {"user lpoptions", user, "showSetup=N\n", "two-sided-long-edge"},
      {"system lpoptions", system, "showSetup=N\n", "two-sided-long-edge"},
      {"user lpoptions, PDFCreator", user, "Exportar=S\n", ""},
      // Set but not there: not printed on another printer instead.
      {"LPDEST",
       {{"HOME", no_home.string()}, {"LPDEST", "Gone"}},
       "showSetup=N\n",
       "",
       "",
       "Danfe: A impressora \"Gone\" não está disponível.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cups.Clear();
    const Result r = DirectRun(cups, c.options, c.env);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.err);
    for (const char* queue : {"PDFCreator", "Default"})
      EXPECT_EQ(cups.Pdfs(queue).size(), std::string(queue) == c.queue ? 1u : 0u) << queue;
    if (std::string(c.queue).empty()) continue;
    EXPECT_EQ(cups.LastJobAttribute("sides"), c.sides);
  }
}

// A driverless printer (ippeveprinter) announced by DNS-SD on a network of
// the test's own, set as the default destination: CUPS makes its temporary
// queue for the job, and the printer gets the DANFE.
TEST(DestinationTest, DriverlessPrinterAsTheDefault) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd and network need root";
  for (const char* program : {"/usr/sbin/avahi-daemon", "/usr/sbin/ippeveprinter"})
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "needs " << program;
  const TempDir dir;
  const auto file = dir.Write("nota.ini", Invoice(3, "showSetup=N\n"));
  const std::filesystem::path network = dir.path() / "network";
  const Result r =
      Exec({"/usr/bin/unshare", "--net", "--mount", "--propagation", "private", "/usr/bin/env",
            "bash", (SourceDir() / "tests/cups/driverless-printer").string(), network.string(),
            DanfeBinary(), file.string()},
           {{"LPDEST", "Balcao"}, {"HOME", dir.path().string()}, {"DISPLAY", ""}}, 120);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::filesystem::path> pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(network / "spool"))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(PdfInfo(pdfs.front()).at("Pages"), "1");
}

}  // namespace
}  // namespace e2e
