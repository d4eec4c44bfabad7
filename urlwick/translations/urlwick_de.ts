<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DownloadUrl</name>
    <message>
        <source>No URL was given.</source>
        <translation>Es wurde keine URL angegeben.</translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; is malformed: %2.</source>
        <translation>Die URL „%1“ ist fehlerhaft: %2.</translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; has no scheme; begin it with http://, https:// or file://.</source>
        <translation>Die URL „%1“ hat kein Schema; beginnen Sie sie mit http://, https:// oder file://.</translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; uses the scheme &quot;%2&quot;, which cannot be fetched; use http, https or file.</source>
        <translation>Die URL „%1“ verwendet das Schema „%2“, das nicht abgerufen werden kann; verwenden Sie http, https oder file.</translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; names no host.</source>
        <translation>Die URL „%1“ nennt keinen Host.</translation>
    </message>
</context>
<context>
    <name>PropertyConversion</name>
    <message>
        <source>The saved value &quot;%1&quot; is not a number.</source>
        <translation>Der gespeicherte Wert „%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>The saved value %1 is outside the range -32768 to 32767.</source>
        <translation>Der gespeicherte Wert %1 liegt außerhalb des Bereichs -32768 bis 32767.</translation>
    </message>
</context>
<context>
    <name>UserControl</name>
    <message>
        <source>The download of %1 timed out: nothing arrived for %2 seconds.</source>
        <translation>Der Download von %1 wurde wegen Zeitüberschreitung abgebrochen: %2 Sekunden lang kam nichts an.</translation>
    </message>
    <message>
        <source>The download of %1 was stopped: the server redirected it from https to plain http.</source>
        <translation>Der Download von %1 wurde gestoppt: Der Server hat ihn von https auf unverschlüsseltes http umgeleitet.</translation>
    </message>
    <message>
        <source>No download is pending under the name &quot;%1&quot;.</source>
        <translation>Unter dem Namen „%1“ ist kein Download ausstehend.</translation>
    </message>
    <message>
        <source>The download of %1 was stopped: the compressed document unpacks to more than %2, the most that is fetched.</source>
        <translation>Der Download von %1 wurde gestoppt: Das komprimierte Dokument ergibt entpackt mehr als %2; mehr wird nicht abgerufen.</translation>
    </message>
    <message>
        <source>The download of %1 was stopped: the document is larger than %2, the most that is fetched.</source>
        <translation>Der Download von %1 wurde gestoppt: Das Dokument ist größer als %2; mehr wird nicht abgerufen.</translation>
    </message>
    <message>
        <source>The download of %1 failed: connection refused by %2. Check the host and port, and that the server is running.</source>
        <translation>Der Download von %1 ist fehlgeschlagen: %2 hat die Verbindung abgelehnt. Prüfen Sie Host und Port und ob der Server läuft.</translation>
    </message>
</context>
<context>
    <name>frmUrlwick</name>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Gives up the fetch in progress</source>
        <translation>Bricht den laufenden Abruf ab</translation>
    </message>
    <message>
        <source>Handle sent with the request (hURL out)</source>
        <translation>Mit der Anfrage gesendete Kennung (hURL aus)</translation>
    </message>
    <message>
        <source>URL to fetch</source>
        <translation>Abzurufende URL</translation>
    </message>
    <message>
        <source>Fetched document</source>
        <translation>Abgerufenes Dokument</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Los</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Fetches the URL under the handle</source>
        <translation>Ruft die URL unter der Kennung ab</translation>
    </message>
    <message>
        <source>hURL (in):</source>
        <translation>hURL (ein):</translation>
    </message>
    <message>
        <source>hURL (out):</source>
        <translation>hURL (aus):</translation>
    </message>
    <message>
        <source>Location URL:</source>
        <translation>Adresse (URL):</translation>
    </message>
    <message>
        <source>Handle received with the document (hURL in)</source>
        <translation>Mit dem Dokument erhaltene Kennung (hURL ein)</translation>
    </message>
    <message>
        <source>%1 received</source>
        <translation>%1 empfangen</translation>
    </message>
    <message>
        <source>fetch of &quot;%1&quot; cancelled</source>
        <translation>Abruf von „%1“ abgebrochen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Fetches a document from a URL in the background and shows it.</source>
        <translation>Ruft ein Dokument über seine URL im Hintergrund ab und zeigt es an.</translation>
    </message>
</context>
</TS>
