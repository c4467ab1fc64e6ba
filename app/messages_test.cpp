/*
 * Checks each message factory against its full Message, and FailureText for each failure of the
 * layers below as both the error box and the preview word it. The expected texts are the error
 * box's, with its full stop; the preview's text is checked as that text less the stop, and as
 * ending nothing. The last test pins ErrorBoxText's byte rule on ASCII, UTF-8 and empty texts.
 */
#include "app/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "invoice/error.h"
#include "platform/library/shared_library.h"
#include "platform/pdf/pdf.h"
#include "platform/print/print_server.h"

namespace app {

// gtest prints a Message that fails a comparison through this, as "Danfe: Parâmetro Inválido ends
// with 2"; it sits in namespace app so argument-dependent lookup finds it.
void PrintTo(const Message& m, std::ostream* out) {
  *out << m.caption << ": " << m.text << (m.error_icon ? " (error icon)" : "") << " ends with "
       << (m.ends_run ? std::to_string(*m.ends_run) : "nothing");
}

namespace {

using Kind = platform::PrintError::Kind;
using Conversion = invoice::ConversionError::Kind;

// FailedStep adds the error box's full stop to the conversion text and ends with kExitFailed,
// while the other factories' texts are checked exactly as built.
TEST(MessagesTest, RunEndingMessages) {
  EXPECT_EQ(InvalidArgument(), (Message{.caption = "Danfe",
                                        .text = "Parâmetro Inválido",
                                        .error_icon = false,
                                        .ends_run = kExitBadArgument}));
  // The non-ASCII path goes into the text byte for byte, within the quotes.
  EXPECT_EQ(FileNotFound("/tmp/nota ção.ini"),
            (Message{.caption = "Danfe",
                     .text = "O Arquivo informado \"/tmp/nota ção.ini\"  não existe",
                     .error_icon = false,
                     .ends_run = kExitBadArgument}));
  EXPECT_EQ(FailedStep(invoice::ConversionError(Conversion::kNotInteger, "1a")),
            (Message{.caption = "Danfe",
                     .text = "'1a' is not a valid integer value.",
                     .error_icon = true,
                     .ends_run = kExitFailed}));
  EXPECT_EQ(LogoNotLoaded(), (Message{.caption = "Erro",
                                      .text = "Não foi possível carregar imagem, tipo inválido.",
                                      .error_icon = true,
                                      .ends_run = std::nullopt}));
}

// Each failure of the layers below, from its facts to the error box's text.
TEST(MessagesTest, FailedStepWordsTheFacts) {
  struct Case {
    std::function<void()> fail;
    std::string text;
  };
  // One case for each kind of PrintError and ConversionError that the wording switches handle,
  // both ways of PdfFileError, ReadError, LibraryError, the program's two Failure texts and a
  // plain runtime_error. The kNoAnswer case with an empty reason and job_sent true shows "erro
  // desconhecido" and "pode não ter sido impresso"; kTimedOut names 15 seconds, the value of
  // kPrintServerTimeoutSeconds; the "Unauthorized" reason of kAuthenticationRequired never shows.
  const Case cases[] = {
      // The platform's own words, which users know (docs/kept-on-purpose.md).
      {[] { throw invoice::ConversionError(Conversion::kNotInteger, ""); },
       "'' is not a valid integer value."},
      {[] { throw invoice::ConversionError(Conversion::kNotInteger, "1º"); },
       "'1º' is not a valid integer value."},
      {[] { throw invoice::ConversionError(Conversion::kNotDecimal, "1,234,56"); },
       "'1,234,56' is not a valid floating point value."},
      {[] { throw invoice::ConversionError(Conversion::kNotDecimal, "R$\u00a01"); },
       "'R$\u00a01' is not a valid floating point value."},
      {[] { throw invoice::ConversionError(Conversion::kDivisionByZero, "0,00"); },
       "Floating point division by zero."},
      {[] { throw invoice::ConversionError(Conversion::kOverflow, ""); },
       "Floating point overflow."},
      {[] { throw platform::PrintError(Kind::kCannotConnect, "/run/cups/cups.sock"); },
       "Não foi possível conectar ao servidor de impressão \"/run/cups/cups.sock\"; o DANFE não "
       "foi impresso."},
      {[] { throw platform::PrintError(Kind::kNoAnswer, "srv:631", "Broken pipe"); },
       "O servidor de impressão \"srv:631\" não respondeu (Broken pipe); o DANFE não foi "
       "impresso."},
      {[] { throw platform::PrintError(Kind::kNoAnswer, "srv:631", "", true); },
       "O servidor de impressão \"srv:631\" não respondeu (erro desconhecido); o DANFE pode não "
       "ter sido impresso."},
      {[] { throw platform::PrintError(Kind::kTimedOut, "srv:631"); },
       "O servidor de impressão \"srv:631\" não respondeu em 15 segundos; o DANFE não foi "
       "impresso."},
      {[] { throw platform::PrintError(Kind::kTimedOut, "srv:631", "", true); },
       "O servidor de impressão \"srv:631\" não respondeu em 15 segundos; o DANFE pode não ter "
       "sido impresso."},
      {[] { throw platform::PrintError(Kind::kNoPrinters, ""); },
       "Nenhuma impressora está instalada; o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kPrinterMissing, "Laser"); },
       "A impressora \"Laser\" não está disponível."},
      {[] { throw platform::PrintError(Kind::kPrinterGone, "Laser"); },
       "A impressora \"Laser\" não está disponível; o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kPrinterUnavailable, "Laser", "Not Found"); },
       "A impressora \"Laser\" não está disponível (Not Found); o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kPrinterRejecting, "Laser"); },
       "A impressora \"Laser\" não está aceitando trabalhos; o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kPrinterStopped, "Laser"); },
       "A impressora \"Laser\" está parada; o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kJobRefused, "Laser"); },
       "A impressora \"Laser\" recusou o trabalho de impressão; o DANFE não foi impresso."},
      {[] { throw platform::PrintError(Kind::kJobCancelled, "Laser"); },
       "O sistema de impressão cancelou o trabalho na impressora \"Laser\"; o DANFE não foi "
       "impresso."},
      {[] { throw platform::PrintError(Kind::kAuthenticationRequired, "Laser", "Unauthorized"); },
       "O servidor de impressão pediu autenticação para imprimir na impressora \"Laser\"; o DANFE "
       "não foi impresso."},
      {[] { throw platform::PrintError(Kind::kNoDefaultPrinter, ""); },
       "There is no default printer currently selected."},
      {[] { throw platform::PdfFileError("/srv/ação/nota.pdf", ENOENT); },
       "Não foi possível gravar o PDF \"/srv/ação/nota.pdf\": No such file or directory."},
      {[] { throw platform::PdfFileError("/srv/nota.pdf", 0); },
       "Não foi possível gravar o PDF \"/srv/nota.pdf\": falha ao escrever o arquivo."},
      {[] { throw invoice::ReadError("/srv/日本/nota.ini", "Permission denied"); },
       "Não foi possível ler o arquivo \"/srv/日本/nota.ini\": Permission denied."},
      {[] { throw Failure(NeedsWindowText("Preview=S")); },
       "A opção Preview=S precisa de uma janela, mas não há tela gráfica (DISPLAY); nada foi "
       "impresso."},
      {[] { throw Failure(DesktopModuleNotLoadedText("/opt/libdanfe-desktop.so", "not found")); },
       "Não foi possível carregar a parte gráfica do programa (/opt/libdanfe-desktop.so): not "
       "found."},
      {[] {
         // The library name is quoted; the reason follows as given, here naming the library again.
         throw platform::LibraryError(
             "libcups.so.2",
             "libcups.so.2: cannot open shared object file: No such file or directory");
       },
       "Não foi possível carregar a biblioteca \"libcups.so.2\": libcups.so.2: cannot open shared "
       "object file: No such file or directory."},
      {[] { throw std::runtime_error("Barcode must be numeric"); }, "Barcode must be numeric."},
  };
  // Each case throws from a lambda so that the error is caught as std::exception, as the program
  // catches it.
  for (const auto& c : cases) {
    try {
      c.fail();
      // Reached only when the lambda returned, so a case that throws nothing fails instead of
      // passing.
      ADD_FAILURE() << "no failure: " << c.text;
    } catch (const std::exception& e) {
      EXPECT_EQ(FailedStep(e).text, c.text);
      // The preview shows the same words without the error box's full stop.
      const Message in_preview = PreviewCommandFailed(e);
      // Passing for each case shows that the failure text has no full stop and ends above ".", so
      // the error box adds exactly one.
      EXPECT_EQ(in_preview.text + ".", c.text);
      // A failed preview command ends nothing: the window stays open.
      EXPECT_EQ(in_preview.ends_run, std::nullopt);
    }
  }
}

// The rule compares the last byte with "." (0x2E): letters, digits and UTF-8 trailing bytes are
// above it.
TEST(MessagesTest, ErrorBoxFullStopOnlyAfterCharactersBeyondIt) {
  EXPECT_EQ(ErrorBoxText("abc"), "abc.");
  // "." is not above itself, so no second stop.
  EXPECT_EQ(ErrorBoxText("ends."), "ends.");
  EXPECT_EQ(ErrorBoxText("ends!"), "ends!");  // "!" comes before "."
  // "1" is 0x31, above 0x2E.
  EXPECT_EQ(ErrorBoxText("ends 1"), "ends 1.");
  EXPECT_EQ(ErrorBoxText("'x'"), "'x'");  // "'" comes before "." too
  // "ã" ends in byte 0xA3.
  EXPECT_EQ(ErrorBoxText("não"), "não.");
  // "€" ends in byte 0xAC, beyond ASCII like any trailing byte.
  EXPECT_EQ(ErrorBoxText("€"), "€.");
  // No last byte to compare, so nothing is added.
  EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
}  // namespace app
