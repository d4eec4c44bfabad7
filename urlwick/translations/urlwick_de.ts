<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DownloadUrl</name>
    <message>
        <source>No URL was given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; is malformed: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; has no scheme; begin it with http://, https:// or file://.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; uses the scheme &quot;%2&quot;, which cannot be fetched; use http, https or file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The URL &quot;%1&quot; names no host.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PropertyConversion</name>
    <message>
        <source>The saved value &quot;%1&quot; is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved value %1 is outside the range -32768 to 32767.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserControl</name>
    <message>
        <source>The download of %1 timed out: nothing arrived for %2 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download of %1 was stopped: the server redirected it from https to plain http.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No download is pending under the name &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmUrlwick</name>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gives up the fetch in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handle sent with the request (hURL out)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL to fetch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetched document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetches the URL under the handle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hURL (in):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hURL (out):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handle received with the document (hURL in)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Fetches a document from a URL in the background and shows it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
