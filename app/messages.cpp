/*
 * Words the facts carried by errors of the layers below in the user's Portuguese, and builds each
 * Message with its caption, icon and exit status. FailureText is the one way in for errors: it
 * tries the known error types in turn, words the first that matches and otherwise returns what().
 * FailedStep passes that text through ErrorBoxText for its closing full stop, while
 * PreviewCommandFailed shows it as it is. Texts for failures the program raises itself are thrown
 * as Failure, so their what() comes back unchanged.
 */
#include "app/messages.h"

#include <cstring>

#include "invoice/error.h"
#include "platform/library/shared_library.h"
#include "platform/pdf/pdf.h"
#include "platform/print/print_server.h"

namespace app {
namespace {

constexpr const char* kTitle = "Danfe";
// Suffix for the kinds that always say the DANFE was not printed, whatever job_sent holds.
constexpr const char* kNotPrinted = "; o DANFE n\u00e3o foi impresso";

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The words of the runtime library of the system the program came from,
// which integrators and users have known for years.
std::string ConversionErrorText(const invoice::ConversionError& e) {
  using Kind = invoice::ConversionError::Kind;
  // The value is quoted as given, so kNotInteger with "1a" gives "'1a' is not a valid integer
  // value".
  switch (e.kind()) {
    case Kind::kNotInteger:
      return "'" + e.value() + "' is not a valid integer value";
    case Kind::kNotDecimal:
      return "'" + e.value() + "' is not a valid floating point value";
    case Kind::kDivisionByZero:
      return "Floating point division by zero";
    case Kind::kOverflow:
      return "Floating point overflow";
  }
  // A kind outside the four cases falls back to the error's own what().
  return e.what();
}

std::string PrintErrorText(const platform::PrintError& e) {
  using Kind = platform::PrintError::Kind;
  const std::string name = Quoted(e.name());
  // Only kNoAnswer and kPrinterUnavailable show the reason, in parentheses.
  const std::string reason = e.reason().empty() ? "erro desconhecido" : e.reason();
  // After the job went out the sheets may have come out all the same.
  const std::string outcome =
      std::string("; o DANFE ") +
      (e.job_sent() ? "pode n\u00e3o ter sido impresso" : "n\u00e3o foi impresso");
  // Only kNoAnswer, kTimedOut and kAuthenticationRequired end with the job_sent outcome;
  // kPrinterMissing and kNoDefaultPrinter say nothing of the DANFE.
  switch (e.kind()) {
    case Kind::kCannotConnect:
      return "N\u00e3o foi poss\u00edvel conectar ao servidor de impress\u00e3o " + name +
             kNotPrinted;
    case Kind::kNoAnswer:
      return "O servidor de impress\u00e3o " + name + " n\u00e3o respondeu (" + reason + ")" +
             outcome;
    case Kind::kTimedOut:
      // The seconds come from kPrintServerTimeoutSeconds, so the text changes with that constant.
      return "O servidor de impress\u00e3o " + name + " n\u00e3o respondeu em " +
             std::to_string(platform::kPrintServerTimeoutSeconds) + " segundos" + outcome;
    case Kind::kNoPrinters:
      return std::string("Nenhuma impressora est\u00e1 instalada") + kNotPrinted;
    case Kind::kPrinterMissing:
      return "A impressora " + name + " n\u00e3o est\u00e1 dispon\u00edvel";
    case Kind::kPrinterGone:
      return "A impressora " + name + " n\u00e3o est\u00e1 dispon\u00edvel" + kNotPrinted;
    case Kind::kPrinterUnavailable:
      return "A impressora " + name + " n\u00e3o est\u00e1 dispon\u00edvel (" + reason + ")" +
             kNotPrinted;
    case Kind::kPrinterRejecting:
      return "A impressora " + name + " n\u00e3o est\u00e1 aceitando trabalhos" + kNotPrinted;
    case Kind::kPrinterStopped:
      return "A impressora " + name + " est\u00e1 parada" + kNotPrinted;
    case Kind::kJobRefused:
      return "A impressora " + name + " recusou o trabalho de impress\u00e3o" + kNotPrinted;
    case Kind::kJobCancelled:
      return "O sistema de impress\u00e3o cancelou o trabalho na impressora " + name + kNotPrinted;
    case Kind::kAuthenticationRequired:
      return "O servidor de impress\u00e3o pediu autentica\u00e7\u00e3o para imprimir na "
             "impressora " +
             name + outcome;
    case Kind::kNoDefaultPrinter:
      // The words of the print dialog of the system the program came from.
      return "There is no default printer currently selected";
  }
  return e.what();
}

}  // namespace

Message InvalidArgument() {
  // ends_run is kExitBadArgument: the run ends with status 2 once the user has read it.
  return {.caption = kTitle,
          .text = "Par\u00e2metro Inv\u00e1lido",
          .error_icon = false,
          .ends_run = kExitBadArgument};
}

Message FileNotFound(std::string_view path) {
  return {.caption = kTitle,
          .text = "O Arquivo informado " + Quoted(path) + "  n\u00e3o existe",
          .error_icon = false,
          .ends_run = kExitBadArgument};
}

Message FailedStep(const std::exception& error) {
  return {.caption = kTitle,
          .text = ErrorBoxText(FailureText(error)),
          .error_icon = true,
          .ends_run = kExitFailed};
}

Message LogoNotLoaded() {
  // Its own caption, a text that already ends in a full stop, and no ends_run: the pass goes on
  // without the logo.
  return {.caption = "Erro",
          .text = "N\u00e3o foi poss\u00edvel carregar imagem, tipo inv\u00e1lido.",
          .error_icon = true,
          .ends_run = std::nullopt};
}

Message PreviewCommandFailed(const std::exception& error) {
  // No ErrorBoxText here, so no full stop is added, and no ends_run, as the preview stays open.
  return {
      .caption = kTitle, .text = FailureText(error), .error_icon = true, .ends_run = std::nullopt};
}

std::string NeedsWindowText(std::string_view option) {
  return "A op\u00e7\u00e3o " + std::string(option) +
         " precisa de uma janela, mas n\u00e3o h\u00e1 tela gr\u00e1fica (DISPLAY); nada foi "
         "impresso";
}

std::string DesktopModuleNotLoadedText(std::string_view path, std::string_view reason) {
  return "N\u00e3o foi poss\u00edvel carregar a parte gr\u00e1fica do programa (" +
         std::string(path) + "): " + std::string(reason);
}

std::string FailureText(const std::exception& error) {
  // The first matching type wins; Failure and any other exception reach what().
  if (const auto* e = dynamic_cast<const platform::PrintError*>(&error)) return PrintErrorText(*e);
  if (const auto* e = dynamic_cast<const platform::PdfFileError*>(&error)) {
    const std::string reason =
        e->error_number() ? std::strerror(e->error_number()) : "falha ao escrever o arquivo";
    return "N\u00e3o foi poss\u00edvel gravar o PDF " + Quoted(e->path()) + ": " + reason;
  }
  if (const auto* e = dynamic_cast<const platform::LibraryError*>(&error)) {
    return "N\u00e3o foi poss\u00edvel carregar a biblioteca " + Quoted(e->library()) + ": " +
           e->reason();
  }
  if (const auto* e = dynamic_cast<const invoice::ConversionError*>(&error)) {
    return ConversionErrorText(*e);
  }
  if (const auto* e = dynamic_cast<const invoice::ReadError*>(&error)) {
    return "N\u00e3o foi poss\u00edvel ler o arquivo " + Quoted(e->path().string()) + ": " +
           e->reason();
  }
  return error.what();
}

std::string ErrorBoxText(std::string_view text) {
  // "ã" ends in byte 0xA3, above "." (0x2E), and gets the stop; "!" (0x21) does not; an empty text
  // stays empty. The cast to unsigned char keeps such high bytes from comparing below "." where
  // char is signed.
  std::string box(text);
  // The last byte of a UTF-8 character beyond ASCII is above "." too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') box += '.';
  return box;
}

}  // namespace app
