<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Account</name>
    <message>
        <source>New account</source>
        <translation>Neues Konto</translation>
    </message>
</context>
<context>
    <name>AccountSettings</name>
    <message>
        <source>The settings could not be saved.

%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.

%1</translation>
    </message>
    <message>
        <source>The system&apos;s secret store could not forget the password (%1).

If it still holds one under &quot;%2&quot;, remove it there with the keyring&apos;s own tool.</source>
        <translation>Der Passwortspeicher des Systems konnte das Passwort nicht löschen (%1).

Falls er noch eines unter &quot;%2&quot; enthält, entfernen Sie es dort mit dem Werkzeug des Schlüsselbunds.</translation>
    </message>
    <message>
        <source>It is not saved anywhere. Quillbox uses the password in the box until it ends; after that it has to be typed again.</source>
        <translation>Es wird nirgends gespeichert. Quillbox verwendet das Passwort im Feld, bis es beendet wird; danach muss es erneut eingegeben werden.</translation>
    </message>
    <message>
        <source>The password that an older version of Quillbox kept in the clear in the settings file (%1) stays there for now, and is moved into the secret store once it can be. Saving the settings takes it out of the file.</source>
        <translation>Das Passwort, das eine ältere Version von Quillbox unverschlüsselt in der Einstellungsdatei (%1) abgelegt hat, bleibt vorerst dort und wird in den Passwortspeicher verschoben, sobald das möglich ist. Beim Speichern der Einstellungen wird es aus der Datei entfernt.</translation>
    </message>
    <message>
        <source>The password cannot be remembered: the system&apos;s secret store is not available (%1).

%2</source>
        <translation>Das Passwort kann nicht gespeichert werden: der Passwortspeicher des Systems ist nicht verfügbar (%1).

%2</translation>
    </message>
</context>
<context>
    <name>CarryOutJob</name>
    <message>
        <source>***Quillbox: The connection ended before the server took QUIT, so nothing was deleted; connecting again to delete the marked messages</source>
        <translation>***Quillbox: Die Verbindung endete, bevor der Server QUIT angenommen hat, daher wurde nichts gelöscht; neue Verbindung, um die markierten Nachrichten zu löschen</translation>
    </message>
    <message>
        <source>***Quillbox: Deleted on a new connection: %1</source>
        <translation>***Quillbox: Auf einer neuen Verbindung gelöscht: %1</translation>
    </message>
    <message>
        <source>***Quillbox: No longer on the server, so nothing was deleted in their place: %1</source>
        <translation>***Quillbox: Nicht mehr auf dem Server, daher wurde an ihrer Stelle nichts gelöscht: %1</translation>
    </message>
    <message>
        <source>the server gives no unique ids to find them again, and deleting by number alone could delete other messages</source>
        <translation>der Server vergibt keine eindeutigen Kennungen, um sie wiederzufinden, und ein Löschen nach der Nummer allein könnte andere Nachrichten treffen</translation>
    </message>
    <message>
        <source>the server gave them unique ids that are not valid, so they cannot be found again for certain</source>
        <translation>der Server hat ihnen ungültige eindeutige Kennungen gegeben, daher lassen sie sich nicht sicher wiederfinden</translation>
    </message>
    <message>
        <source>the server gave the same unique id to more than one message, so they cannot be found again for certain</source>
        <translation>der Server hat mehreren Nachrichten dieselbe eindeutige Kennung gegeben, daher lassen sie sich nicht sicher wiederfinden</translation>
    </message>
    <message>
        <source>the server gave no unique ids on the new connection</source>
        <translation>der Server hat auf der neuen Verbindung keine eindeutigen Kennungen geliefert</translation>
    </message>
    <message>
        <source>the server refused to delete them</source>
        <translation>der Server hat das Löschen verweigert</translation>
    </message>
    <message>
        <source>the connection was lost before the server took QUIT</source>
        <translation>die Verbindung brach ab, bevor der Server QUIT angenommen hat</translation>
    </message>
    <message>
        <source>the server did not take QUIT</source>
        <translation>der Server hat QUIT nicht angenommen</translation>
    </message>
    <message>
        <source>the new connection was stopped</source>
        <translation>die neue Verbindung wurde abgebrochen</translation>
    </message>
    <message>
        <source>the new connection failed</source>
        <translation>die neue Verbindung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>These marked messages were NOT deleted (%1): %2</source>
        <translation>Diese markierten Nachrichten wurden NICHT gelöscht (%1): %2</translation>
    </message>
</context>
<context>
    <name>CheckJob</name>
    <message>
        <source>The password is not remembered, so the mailbox cannot be checked in the background.</source>
        <translation>Das Passwort ist nicht gespeichert, daher kann das Postfach nicht im Hintergrund geprüft werden.</translation>
    </message>
    <message>
        <source>The certificate of %1 cannot be verified, and it has not been accepted as the server&apos;s own. Connect in the window to look at it.</source>
        <translation>Das Zertifikat von %1 lässt sich nicht überprüfen und wurde nicht als das eigene Zertifikat des Servers angenommen. Verbinden Sie sich im Fenster, um es anzusehen.</translation>
    </message>
    <message>
        <source>%1 offers no encryption, and sending the password in the clear has not been agreed to. Connect in the window to decide.</source>
        <translation>%1 bietet keine Verschlüsselung an, und dem unverschlüsselten Senden des Passworts wurde nicht zugestimmt. Verbinden Sie sich im Fenster, um zu entscheiden.</translation>
    </message>
    <message>
        <source>The server refused the log-in: %1</source>
        <translation>Der Server hat die Anmeldung verweigert: %1</translation>
    </message>
    <message>
        <source>The server&apos;s list of message ids is longer than Quillbox reads (%1 MB).</source>
        <translation>Die Liste der Nachrichtenkennungen des Servers ist länger, als Quillbox liest (%1 MB).</translation>
    </message>
    <message>
        <source>The server lists neither the unique ids nor the sizes of its messages: %1</source>
        <translation>Der Server führt weder die eindeutigen Kennungen noch die Größen seiner Nachrichten auf: %1</translation>
    </message>
</context>
<context>
    <name>ConnectJob</name>
    <message>
        <source>***Quillbox: The server sent a reply that no command asked for, so the headers may stand under the wrong messages; they are listed again, one command at a time</source>
        <translation>***Quillbox: Der Server hat eine Antwort geschickt, nach der kein Befehl gefragt hat; die Nachrichtenköpfe könnten daher bei den falschen Nachrichten stehen und werden noch einmal gelesen, ein Befehl nach dem anderen</translation>
    </message>
    <message>
        <source>***Quillbox: Marked %1 by rule: %2 from blocked senders, %3 judged spam by the server</source>
        <translation>***Quillbox: %1 durch Regeln markiert: %2 von gesperrten Absendern, %3 vom Server als Spam eingestuft</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message>
        <source>The certificate is trusted for this connection only: %1</source>
        <translation>Das Zertifikat gilt nur für diese Verbindung als vertrauenswürdig: %1</translation>
    </message>
</context>
<context>
    <name>LinkTarget</name>
    <message>
        <source>[The link text shows %1, but the link does not lead there.]</source>
        <translation>[Der Linktext zeigt %1, aber der Link führt nicht dorthin.]</translation>
    </message>
    <message>
        <source>[The link text shows %1, but the link leads to %2.]</source>
        <translation>[Der Linktext zeigt %1, aber der Link führt zu %2.]</translation>
    </message>
</context>
<context>
    <name>ListingJob</name>
    <message>
        <source>***Quillbox: The number of messages cannot be read from &quot;%1&quot;; the mailbox is taken as empty</source>
        <translation>***Quillbox: Die Zahl der Nachrichten lässt sich aus &quot;%1&quot; nicht lesen; das Postfach gilt als leer</translation>
    </message>
    <message>
        <source>***Quillbox: The server refused %1 headers in a row; it does not hold the %2 messages it counted, so the listing stops at %3</source>
        <translation>***Quillbox: Der Server hat %1 Nachrichtenköpfe hintereinander verweigert; er hat die gezählten %2 Nachrichten nicht, daher endet die Liste bei %3</translation>
    </message>
    <message>
        <source>***Quillbox: The server counts %1 messages but lists %2; only those are read</source>
        <translation>***Quillbox: Der Server zählt %1 Nachrichten, führt aber nur %2 auf; nur diese werden gelesen</translation>
    </message>
</context>
<context>
    <name>LoginJob</name>
    <message>
        <source>***Quillbox: The password was not sent: %1 offers no encryption</source>
        <translation>***Quillbox: Das Passwort wurde nicht gesendet: %1 bietet keine Verschlüsselung an</translation>
    </message>
    <message>
        <source>The answer is kept for this connection only: %1</source>
        <translation>Die Antwort gilt nur für diese Verbindung: %1</translation>
    </message>
</context>
<context>
    <name>MailNotifier</name>
    <message>
        <source>New mail is not announced: there is no desktop session bus (%1)</source>
        <translation>Neue E-Mails werden nicht gemeldet: Es gibt keinen Sitzungsbus des Desktops (%1)</translation>
    </message>
    <message>
        <source>New mail is not announced: the desktop has no notification service (%1)</source>
        <translation>Neue E-Mails werden nicht gemeldet: Der Desktop hat keinen Benachrichtigungsdienst (%1)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>New mail is not announced: %1</source>
        <translation>Neue E-Mails werden nicht gemeldet: %1</translation>
    </message>
    <message>
        <source>1 new message for %1</source>
        <translation>1 neue Nachricht für %1</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages for %1</source>
        <translation>
            <numerusform>%n neue Nachricht für %1</numerusform>
            <numerusform>%n neue Nachrichten für %1</numerusform>
        </translation>
    </message>
    <message>
        <source>(no subject)</source>
        <translation>(kein Betreff)</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MailTray</name>
    <message>
        <source>1 new message</source>
        <translation>1 neue Nachricht</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n neue Nachricht</numerusform>
            <numerusform>%n neue Nachrichten</numerusform>
        </translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Open Quillbox</source>
        <translation>Quillbox öffnen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No new mail</source>
        <translation>Keine neuen E-Mails</translation>
    </message>
</context>
<context>
    <name>MailWatcher</name>
    <message>
        <source>The ids of the messages seen could not be kept: %1</source>
        <translation>Die Kennungen der gesehenen Nachrichten konnten nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>Mailbox</name>
    <message>
        <source>***Quillbox: The server sent a reply that no command asked for, so the list may show headers under the wrong messages; the connection was closed without QUIT, and nothing was deleted. Connect again to list the mailbox one command at a time</source>
        <translation>***Quillbox: Der Server hat eine Antwort geschickt, nach der kein Befehl gefragt hat; die Liste könnte daher Nachrichtenköpfe bei den falschen Nachrichten zeigen. Die Verbindung wurde ohne QUIT beendet, und nichts wurde gelöscht. Verbinden Sie sich erneut, um das Postfach einen Befehl nach dem anderen zu lesen</translation>
    </message>
    <message>
        <source>The server answered out of step, so the list may have shown these messages under the wrong headers. They were NOT deleted: %1</source>
        <translation>Der Server hat aus dem Takt geantwortet; die Liste könnte diese Nachrichten unter falschen Köpfen gezeigt haben. Sie wurden NICHT gelöscht: %1</translation>
    </message>
</context>
<context>
    <name>MessageListModel</name>
    <message>
        <source>%1, marked for deletion</source>
        <translation>%1, zum Löschen markiert</translation>
    </message>
    <message>
        <source>Marked for deletion</source>
        <translation>Zum Löschen markiert</translation>
    </message>
    <message>
        <source>(header not available: %1)</source>
        <translation>(Kopfzeilen nicht verfügbar: %1)</translation>
    </message>
    <message>
        <source>(no subject)</source>
        <translation>(kein Betreff)</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>As sent:</source>
        <translation>Wie gesendet:</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>The server judged: spam, score %1</source>
        <translation>Vom Server als Spam eingestuft, Punktwert %1</translation>
    </message>
    <message>
        <source>The server judged: spam</source>
        <translation>Vom Server als Spam eingestuft</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 failed for %2</source>
        <translation>%1 fehlgeschlagen für %2</translation>
    </message>
    <message>
        <source>The name shows %1, but the mail comes from %2</source>
        <translation>Der Name zeigt %1, aber die E-Mail kommt von %2</translation>
    </message>
    <message>
        <source>%1, judged spam by the server</source>
        <translation>%1, vom Server als Spam eingestuft</translation>
    </message>
    <message>
        <source>%1, a check of its sender failed</source>
        <translation>%1, eine Prüfung des Absenders ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1, its sender&apos;s name is another address</source>
        <translation>%1, der Name des Absenders ist eine andere Adresse</translation>
    </message>
    <message>
        <source>%1, cut at %2 characters</source>
        <translation>%1, gekürzt auf %2 Zeichen</translation>
    </message>
</context>
<context>
    <name>MessageTable</name>
    <message>
        <source>no subject</source>
        <translation>kein Betreff</translation>
    </message>
</context>
<context>
    <name>Pop3Session</name>
    <message>
        <source>The server address &quot;%1&quot; is not a host name, host:port or [IPv6 address]:port</source>
        <translation>Die Serveradresse &quot;%1&quot; ist weder ein Hostname noch Host:Port oder [IPv6-Adresse]:Port</translation>
    </message>
    <message>
        <source>The connection is closed</source>
        <translation>Die Verbindung ist geschlossen</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>Der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>The server closed the connection before its reply was complete</source>
        <translation>Der Server hat die Verbindung geschlossen, bevor seine Antwort vollständig war</translation>
    </message>
    <message>
        <source>***Quillbox: The server sent a line longer than %1 KB; the connection was closed</source>
        <translation>***Quillbox: Der Server hat eine Zeile von mehr als %1 KB gesendet; die Verbindung wurde getrennt</translation>
    </message>
    <message>
        <source>***Quillbox: The reply to %1 is not a POP3 reply: %2</source>
        <translation>***Quillbox: Die Antwort auf %1 ist keine POP3-Antwort: %2</translation>
    </message>
    <message>
        <source>***Quillbox: The reply to %1 is larger than %2 bytes; the connection was closed</source>
        <translation>***Quillbox: Die Antwort auf %1 ist größer als %2 Bytes; die Verbindung wurde getrennt</translation>
    </message>
    <message>
        <source>***Quillbox: The reply to %1 is longer than %2 MB; only its beginning is kept</source>
        <translation>***Quillbox: Die Antwort auf %1 ist länger als %2 MB; nur ihr Anfang wird behalten</translation>
    </message>
    <message>
        <source>***Quillbox: The reply to %1 does not end; the connection was closed</source>
        <translation>***Quillbox: Die Antwort auf %1 endet nicht; die Verbindung wurde getrennt</translation>
    </message>
    <message>
        <source>***Quillbox: Stopped: the connection was closed without waiting for the server</source>
        <translation>***Quillbox: Angehalten: die Verbindung wurde getrennt, ohne auf den Server zu warten</translation>
    </message>
    <message>
        <source>No reply from the server within %1 seconds</source>
        <translation>Keine Antwort vom Server innerhalb von %1 Sekunden</translation>
    </message>
    <message>
        <source>The server&apos;s reply was not complete within %1 seconds</source>
        <translation>Die Antwort des Servers war nicht innerhalb von %1 Sekunden vollständig</translation>
    </message>
</context>
<context>
    <name>ReadableView</name>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Cc:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>[This is not a mail message: it has no header. It is shown as plain text.]</source>
        <translation>[Dies ist keine E-Mail-Nachricht: Sie hat keinen Nachrichtenkopf. Sie wird als reiner Text angezeigt.]</translation>
    </message>
    <message>
        <source>[The text is in the character set &quot;%1&quot;, which this system does not know. It is shown as UTF-8, or as Windows-1252 where it is not valid UTF-8.]</source>
        <translation>[Der Text ist im Zeichensatz &quot;%1&quot; geschrieben, den dieses System nicht kennt. Er wird als UTF-8 angezeigt, oder als Windows-1252, wo er kein gültiges UTF-8 ist.]</translation>
    </message>
    <message>
        <source>[The text&apos;s base64 encoding is damaged. What could be read of it is shown.]</source>
        <translation>[Die Base64-Kodierung des Textes ist beschädigt. Angezeigt wird, was davon lesbar war.]</translation>
    </message>
    <message>
        <source>(no text)</source>
        <translation>(kein Text)</translation>
    </message>
    <message>
        <source>Forwarded message</source>
        <translation>Weitergeleitete Nachricht</translation>
    </message>
    <message>
        <source>Forwarded message &quot;%1&quot;</source>
        <translation>Weitergeleitete Nachricht &quot;%1&quot;</translation>
    </message>
    <message>
        <source>(no name)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>%1 (%2, %3, encoding damaged)</source>
        <translation>%1 (%2, %3, Kodierung beschädigt)</translation>
    </message>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <source>Attachments:</source>
        <translation>Anhänge:</translation>
    </message>
    <message>
        <source>[The text goes on: the readable view shows its first %1 only. Turn Readable off to see the whole message as it came.]</source>
        <translation>[Der Text geht weiter: Die lesbare Ansicht zeigt nur seine ersten %1. Schalten Sie &quot;Lesbar&quot; aus, um die ganze Nachricht so zu sehen, wie sie angekommen ist.]</translation>
    </message>
</context>
<context>
    <name>RulesEditor</name>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Mail from these senders is marked for deletion, or never marked, as soon as it is listed. Add rules from the list&apos;s context menu.</source>
        <translation>E-Mails von diesen Absendern werden zum Löschen markiert oder nie markiert, sobald sie in der Liste erscheinen. Regeln fügen Sie über das Kontextmenü der Liste hinzu.</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>(no rules)</source>
        <translation>(keine Regeln)</translation>
    </message>
</context>
<context>
    <name>SafeFileName</name>
    <message>
        <source>message</source>
        <translation>nachricht</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>%1 was not saved: it is a symbolic link, which may lead anywhere</source>
        <translation>%1 wurde nicht gespeichert: Es ist ein symbolischer Link, der überallhin führen kann</translation>
    </message>
    <message>
        <source>%1 was not saved: %2</source>
        <translation>%1 wurde nicht gespeichert: %2</translation>
    </message>
</context>
<context>
    <name>SavePlan</name>
    <message>
        <source>forwarded message</source>
        <translation>weitergeleitete Nachricht</translation>
    </message>
    <message>
        <source>attachment</source>
        <translation>Anhang</translation>
    </message>
</context>
<context>
    <name>SenderRules</name>
    <message>
        <source>Always mark mail from %1</source>
        <translation>E-Mails von %1 immer markieren</translation>
    </message>
    <message>
        <source>Always mark mail from %1 and its subdomains</source>
        <translation>E-Mails von %1 und ihren Subdomains immer markieren</translation>
    </message>
    <message>
        <source>Never mark mail from %1</source>
        <translation>E-Mails von %1 nie markieren</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Connecting to %1…</source>
        <translation>Verbindung mit %1 wird aufgebaut…</translation>
    </message>
    <message>
        <source>Listing: %L1 of %L2</source>
        <translation>Liste wird gelesen: %L1 von %L2</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
</context>
<context>
    <name>TextView</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
</context>
<context>
    <name>frmQuillbox</name>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connects and fetches headers</source>
        <translation>Verbindet und holt die Kopfzeilen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Deletes selected message</source>
        <translation>Löscht die ausgewählte Nachricht</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Aufheben</translation>
    </message>
    <message>
        <source>Resets (cancels) deletions</source>
        <translation>Hebt die Löschmarkierungen auf</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Disconnects from server, commits all deletions</source>
        <translation>Trennt die Verbindung zum Server und führt alle Löschungen aus</translation>
    </message>
    <message>
        <source>List of subjects -- double-click to retrieve body</source>
        <translation>Liste der Betreffs – Doppelklick holt den Nachrichtentext</translation>
    </message>
    <message>
        <source>Name of sender</source>
        <translation>Name des Absenders</translation>
    </message>
    <message>
        <source>Date sent</source>
        <translation>Sendedatum</translation>
    </message>
    <message>
        <source>Number of bytes</source>
        <translation>Anzahl Bytes</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Message text</source>
        <translation>Nachrichtentext</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Server status</source>
        <translation>Serverstatus</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>User and server configuration</source>
        <translation>Benutzer- und Servereinstellungen</translation>
    </message>
    <message>
        <source>Message body text</source>
        <translation>Text der Nachricht</translation>
    </message>
    <message>
        <source>Server status messages</source>
        <translation>Statusmeldungen des Servers</translation>
    </message>
    <message>
        <source>Address of your POP server</source>
        <translation>Adresse Ihres POP-Servers</translation>
    </message>
    <message>
        <source>Your email account name</source>
        <translation>Name Ihres E-Mail-Kontos</translation>
    </message>
    <message>
        <source>Your email account password</source>
        <translation>Passwort Ihres E-Mail-Kontos</translation>
    </message>
    <message>
        <source>&amp;Server: </source>
        <translation>&amp;Server: </translation>
    </message>
    <message>
        <source>&amp;ID: </source>
        <translation>&amp;Benutzer: </translation>
    </message>
    <message>
        <source>&amp;Password: </source>
        <translation>&amp;Passwort: </translation>
    </message>
    <message>
        <source>Remember Password?</source>
        <translation>Passwort merken?</translation>
    </message>
    <message>
        <source>If checked, you won&apos;t have to re-enter password</source>
        <translation>Wenn angekreuzt, müssen Sie das Passwort nicht erneut eingeben</translation>
    </message>
    <message>
        <source>Sa&amp;ve</source>
        <translation>Spe&amp;ichern</translation>
    </message>
    <message>
        <source>Saves the server, account and password settings</source>
        <translation>Speichert Server, Konto und Passwort</translation>
    </message>
    <message>
        <source>The certificate of the server %1 could not be verified:
%2

Certificate issued to: %3
Issued by: %4
SHA-256 fingerprint:
%5

Trust this certificate for this server from now on? Answer Yes only if you know that this is the server&apos;s own certificate.</source>
        <translation>Das Zertifikat des Servers %1 konnte nicht überprüft werden:
%2

Zertifikat ausgestellt für: %3
Ausgestellt von: %4
SHA-256-Fingerabdruck:
%5

Diesem Zertifikat für diesen Server von jetzt an vertrauen? Antworten Sie nur dann mit Ja, wenn Sie wissen, dass es das eigene Zertifikat des Servers ist.</translation>
    </message>
    <message>
        <source>Subjects of the messages on the server</source>
        <translation>Betreffs der Nachrichten auf dem Server</translation>
    </message>
    <message>
        <source>Message text page</source>
        <translation>Seite Nachrichtentext</translation>
    </message>
    <message>
        <source>Server status page</source>
        <translation>Seite Serverstatus</translation>
    </message>
    <message>
        <source>Settings page</source>
        <translation>Seite Einstellungen</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Kontoeinstellungen</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Remember password</source>
        <translation>Passwort merken</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>The server %1 offers no encryption. Your password would travel over the network unencrypted, readable by anyone on the way.

Send the password anyway, to this server from now on?</source>
        <translation>Der Server %1 bietet keine Verschlüsselung an. Ihr Passwort würde unverschlüsselt über das Netz gehen, lesbar für jeden auf dem Weg.

Das Passwort trotzdem senden, an diesen Server von jetzt an?</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>message %1: %2 of %3</source>
        <translation>Nachricht %1: %2 von %3</translation>
    </message>
    <message>
        <source>unknown size</source>
        <translation>unbekannter Größe</translation>
    </message>
    <message>
        <source>&amp;Readable</source>
        <translation>&amp;Lesbar</translation>
    </message>
    <message>
        <source>Shows the message decoded, with its attachments listed, instead of as the server sent it</source>
        <translation>Zeigt die Nachricht entschlüsselt und mit ihren Anhängen aufgelistet statt so, wie der Server sie geschickt hat</translation>
    </message>
    <message>
        <source>Readable view</source>
        <translation>Lesbare Ansicht</translation>
    </message>
    <message>
        <source>&amp;Save Message...</source>
        <translation>Nachricht &amp;speichern...</translation>
    </message>
    <message>
        <source>Save A&amp;ttachments...</source>
        <translation>Anhänge spei&amp;chern...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>The settings on the Settings page have changed and are not saved.

Save them and connect with them? No connects with the saved settings.</source>
        <translation>Die Einstellungen auf der Seite Einstellungen wurden geändert und sind nicht gespeichert.

Speichern und mit ihnen verbinden? Nein verbindet mit den gespeicherten Einstellungen.</translation>
    </message>
    <message>
        <source>message.eml</source>
        <translation>nachricht.eml</translation>
    </message>
    <message>
        <source>Save Message</source>
        <translation>Nachricht speichern</translation>
    </message>
    <message>
        <source>Mail messages (*.eml);;All files (*)</source>
        <translation>E-Mail-Nachrichten (*.eml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>This message has no attachments.</source>
        <translation>Diese Nachricht hat keine Anhänge.</translation>
    </message>
    <message>
        <source>Save Attachments Into</source>
        <translation>Anhänge speichern in</translation>
    </message>
    <message>
        <source>%1 exists already. Replace it?</source>
        <translation>%1 gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>The server refused to send this message: %1</source>
        <translation>Der Server hat sich geweigert, diese Nachricht zu senden: %1</translation>
    </message>
    <message>
        <source>This message has to be retrieved from the server before it can be saved: connect, then save it again.</source>
        <translation>Diese Nachricht muss erst vom Server geholt werden, bevor sie gespeichert werden kann: Verbinden Sie sich und speichern Sie sie dann noch einmal.</translation>
    </message>
    <message>
        <source>Ru&amp;les...</source>
        <translation>&amp;Regeln...</translation>
    </message>
    <message>
        <source>Lists the rules on senders, to remove them</source>
        <translation>Zeigt die Regeln für Absender, um sie zu entfernen</translation>
    </message>
    <message>
        <source>Mar&amp;k spam</source>
        <translation>Spam &amp;markieren</translation>
    </message>
    <message>
        <source>Marks every message the server judged spam as soon as it is listed; nothing is deleted before Disconnect</source>
        <translation>Markiert jede Nachricht, die der Server als Spam eingestuft hat, sobald sie in der Liste erscheint; gelöscht wird erst beim Trennen</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>New account</source>
        <translation>Neues Konto</translation>
    </message>
    <message>
        <source>Remove account</source>
        <translation>Konto entfernen</translation>
    </message>
    <message>
        <source>Check for new mail every</source>
        <translation>Auf neue E-Mails prüfen alle</translation>
    </message>
    <message>
        <source>Minutes between checks</source>
        <translation>Minuten zwischen den Prüfungen</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Mark server spam</source>
        <translation>Vom Server erkannten Spam markieren</translation>
    </message>
    <message>
        <source>Quillbox goes on checking for new mail in the tray. Choose Quit from its menu to end it.</source>
        <translation>Quillbox prüft im Infobereich weiter auf neue E-Mails. Zum Beenden wählen Sie &quot;Beenden&quot; im Menü des Symbols.</translation>
    </message>
    <message>
        <source>1 message on %1</source>
        <translation>1 Nachricht auf %1</translation>
    </message>
    <message numerus="yes">
        <source>%n messages on %1</source>
        <translation>
            <numerusform>%n Nachricht auf %1</numerusform>
            <numerusform>%n Nachrichten auf %1</numerusform>
        </translation>
    </message>
    <message>
        <source>No messages on %1</source>
        <translation>Keine Nachrichten auf %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Abgebrochen</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n s</source>
        <translation>
            <numerusform>%1 %n s</numerusform>
            <numerusform>%1 %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Could not connect to %1 (%2). Check the server and port on the Settings page, and that the server is running.</source>
        <translation>Keine Verbindung zu %1 möglich (%2). Prüfen Sie Server und Port auf der Seite Einstellungen und ob der Server läuft.</translation>
    </message>
    <message>
        <source>The server %1 was not found. Check its name on the Settings page.</source>
        <translation>Der Server %1 wurde nicht gefunden. Prüfen Sie seinen Namen auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>%1 did not answer in time. Check the server and port on the Settings page, and the network.</source>
        <translation>%1 hat nicht rechtzeitig geantwortet. Prüfen Sie Server und Port auf der Seite Einstellungen sowie das Netzwerk.</translation>
    </message>
    <message>
        <source>The connection to %1 was lost: %2</source>
        <translation>Die Verbindung zu %1 ist abgebrochen: %2</translation>
    </message>
    <message>
        <source>The certificate of %1 could not be verified and was not trusted, so nothing was sent. Check the server&apos;s name on the Settings page.</source>
        <translation>Das Zertifikat von %1 konnte nicht überprüft werden und wurde nicht als vertrauenswürdig angenommen, daher wurde nichts gesendet. Prüfen Sie den Namen des Servers auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>%1 refused the log-in (%2). Check the account name and password on the Settings page.</source>
        <translation>%1 hat die Anmeldung verweigert (%2). Prüfen Sie Benutzernamen und Passwort auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>The password was not sent: %1 offers no encryption.</source>
        <translation>Das Passwort wurde nicht gesendet: %1 bietet keine Verschlüsselung an.</translation>
    </message>
    <message>
        <source>%1 refused: %2</source>
        <translation>%1 hat abgelehnt: %2</translation>
    </message>
    <message>
        <source>The settings could not be saved.

%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.

%1</translation>
    </message>
    <message>
        <source>Saving attachments…</source>
        <translation>Anhänge werden gespeichert…</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n attachment(s) to %1</source>
        <translation>
            <numerusform>%n Anhang in %1 gespeichert</numerusform>
            <numerusform>%n Anhänge in %1 gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>Always mark mail from this sender</source>
        <translation>E-Mails von diesem Absender immer markieren</translation>
    </message>
    <message>
        <source>Always mark mail from this domain</source>
        <translation>E-Mails von dieser Domain immer markieren</translation>
    </message>
    <message>
        <source>Never mark mail from this sender</source>
        <translation>E-Mails von diesem Absender nie markieren</translation>
    </message>
    <message>
        <source>Mark every message from this sender</source>
        <translation>Alle Nachrichten von diesem Absender markieren</translation>
    </message>
    <message>
        <source>Mark every message the server judged spam</source>
        <translation>Alle Nachrichten markieren, die der Server als Spam eingestuft hat</translation>
    </message>
    <message>
        <source>The rule holds until Quillbox ends, but could not be kept: %1</source>
        <translation>Die Regel gilt, bis Quillbox beendet wird, konnte aber nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Nothing more to mark</source>
        <translation>Nichts mehr zu markieren</translation>
    </message>
    <message>
        <source>Marking 1 message</source>
        <translation>1 Nachricht wird markiert</translation>
    </message>
    <message numerus="yes">
        <source>Marking %n messages</source>
        <translation>
            <numerusform>%n Nachricht wird markiert</numerusform>
            <numerusform>%n Nachrichten werden markiert</numerusform>
        </translation>
    </message>
    <message>
        <source>The choice holds until Quillbox ends, but could not be kept: %1</source>
        <translation>Die Einstellung gilt, bis Quillbox beendet wird, konnte aber nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Marked %1 by rule: %2 from blocked senders, %3 judged spam by the server</source>
        <translation>%1 durch Regeln markiert: %2 von gesperrten Absendern, %3 vom Server als Spam eingestuft</translation>
    </message>
    <message>
        <source>The account the Settings page shows and Connect uses</source>
        <translation>Das Konto, das auf der Seite Einstellungen gezeigt und beim Verbinden verwendet wird</translation>
    </message>
    <message>
        <source>&amp;Account:</source>
        <translation>&amp;Konto:</translation>
    </message>
    <message>
        <source>Ne&amp;w</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Adds an account, to fill in here</source>
        <translation>Legt ein neues Konto an, das hier ausgefüllt wird</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>Lösc&amp;hen</translation>
    </message>
    <message>
        <source>Removes the account shown, with its remembered password</source>
        <translation>Entfernt das gezeigte Konto samt seinem gespeicherten Passwort</translation>
    </message>
    <message>
        <source>C&amp;heck for new mail every</source>
        <translation>&amp;Auf neue E-Mails prüfen alle</translation>
    </message>
    <message>
        <source>Checks this account for new mail in the background and tells of it</source>
        <translation>Prüft dieses Konto im Hintergrund auf neue E-Mails und meldet sie</translation>
    </message>
    <message>
        <source>Minutes between two checks</source>
        <translation>Minuten zwischen zwei Prüfungen</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Check &amp;now</source>
        <translation>&amp;Jetzt prüfen</translation>
    </message>
    <message>
        <source>Checks every watched account at once</source>
        <translation>Prüft sofort alle überwachten Konten</translation>
    </message>
    <message>
        <source>The settings on the Settings page have changed and are not saved.

Save them?</source>
        <translation>Die Einstellungen auf der Seite Einstellungen wurden geändert und sind nicht gespeichert.

Speichern?</translation>
    </message>
    <message>
        <source>Remove the account %1? Its remembered password, the certificates trusted for it and its rules are forgotten. Nothing on the server changes.</source>
        <translation>Das Konto %1 entfernen? Sein gespeichertes Passwort, die dafür als vertrauenswürdig angenommenen Zertifikate und seine Regeln werden vergessen. Auf dem Server ändert sich nichts.</translation>
    </message>
    <message>
        <source>Removed the account %1</source>
        <translation>Konto %1 entfernt</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Manages the messages of a POP3 mailbox on its server.</source>
        <translation>Verwaltet die Nachrichten eines POP3-Postfachs auf dem Server.</translation>
    </message>
</context>
</TS>
