<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TextView</name>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmQuillbox</name>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connects and fetches headers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes selected message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resets (cancels) deletions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnects from server, commits all deletions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of subjects -- double-click to retrieve body</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name of sender</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User and server configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message body text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server status messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address of your POP server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your email account name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your email account password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Server: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;ID: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember Password?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If checked, you won&apos;t have to re-enter password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sa&amp;ve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves the server, account and password settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password cannot be remembered: the system&apos;s secret store is not available (%1).

It is not saved anywhere. Quillbox uses the password in the box until it ends; after that it has to be typed again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No reply from the server within %1 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server closed the connection before its reply was complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address &quot;%1&quot; is not a host name, host:port or [IPv6 address]:port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of the server %1 could not be verified:
%2

Certificate issued to: %3
Issued by: %4
SHA-256 fingerprint:
%5

Trust this certificate for this server from now on? Answer Yes only if you know that this is the server&apos;s own certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate is trusted for this connection only: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Manages the messages of a POP3 mailbox on its server.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
