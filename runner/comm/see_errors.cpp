/*
 * Turns an error code into a German sentence with one switch over the named codes. It keeps no
 * state and builds a new string on each call, so the order of calls does not matter.
 * SeeLibrary::seeErrorText falls back to it when no own text is set for a code. Umlauts are
 * written as hex escapes of their Windows-1252 bytes, which keeps the result independent of the
 * encoding of the source.
 */
#include "runner/comm/see_errors.h"

namespace portiva::see {

std::string errorText(int code) {
    switch (code) {
        case kNotAttached:
            return "Die Mail-Bibliothek ist nicht geladen";
        case kBadChannel:
            return "Ung\xFC"
                   "ltiger Kanal";
        case kNotConnected:
            return "Keine Verbindung zum Mail-Server";
        case kCannotConnect:
            return "Der Mail-Server ist nicht erreichbar";
        case kTlsFailed:
            return "Verschl\xFC"
                   "sselte Verbindung (TLS) nicht m\xF6"
                   "glich";
        case kCertificate:
            return "Das Zertifikat des Mail-Servers ist nicht vertrauensw\xFC"
                   "rdig";
        case kLoginRefused:
            return "Benutzername oder Passwort abgelehnt";
        case kRecipientRefused:
            return "Empf\xE4"
                   "nger vom Server abgelehnt";
        case kSenderRefused:
            return "Absender vom Server abgelehnt";
        case kSendFailed:
            return "Die Nachricht wurde nicht angenommen";
        case kAttachment:
            return "Anhang oder Bild kann nicht gelesen werden";
        case kHeaderInjection:
            return "Zeilenumbruch in Adresse, Betreff oder Name nicht erlaubt";
        case kNoSuchMessage:
            return "Keine Nachricht mit dieser Nummer";
        case kReadFailed:
            return "Das Postfach hat nicht wie erwartet geantwortet";
        case kFileWrite:
            return "Datei kann nicht geschrieben werden";
        case kTimeOut:
            // The split is needed here: "b" is a hex digit, so in one literal the escape would run
            // on into "berschreitung".
            return "Der Mail-Server antwortet nicht (Zeit\xFC"
                   "berschreitung)";
        case kBadParameter:
            return "Unbekannter Parameter oder ung\xFC"
                   "ltiger Wert";
        case kNoMailbox:
            return "Das Postfach gibt es nicht";
        case kNotSupported:
            return "Diese Funktion bietet die Bibliothek nicht";
        case kNoAddress:
            return "Adresse fehlt oder ist ung\xFC"
                   "ltig";
        // Codes from -1 to -20 have a case above; what lands here is the rest, including 0 and
        // positive numbers. The number is kept in the text, so -21 gives "Unbekannter Fehler -21".
        default:
            return "Unbekannter Fehler " + std::to_string(code);
    }
}

}  // namespace portiva::see
