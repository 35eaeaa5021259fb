/*
 * Checks both directions of Gs1DigitalLink through two row tables: an element string plus a
 * resolver domain becomes a URI, and a URI is read back into an element string. Each row carries
 * either a result or the exact error text, so the wording of the messages is part of what is
 * tested. The reading half also feeds each accepted result through the building half and reads it
 * again, so the two directions must agree on one canonical element string. The rows share no state
 * and can be added or reordered freely.
 */
#include <Zebrant/gs1digitallink.h>

#include <QtTest/QtTest>

using Zebrant::Gs1DigitalLink;

class tst_Gs1DigitalLink : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheUri_data();
    void buildsTheUri();
    void readsTheElementsBack_data();
    void readsTheElementsBack();
};

void tst_Gs1DigitalLink::buildsTheUri_data()
{
    // The streamed literals become QString values, so the order and number of values in each row
    // must match these four columns. An empty domain asks for the default resolver.
    QTest::addColumn<QString>("elementString");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("uri");   // empty when refused
    QTest::addColumn<QString>("error");

    QTest::newRow("GTIN alone on GS1's resolver")
            << "(01)09506000134352" << "" << "https://id.gs1.org/01/09506000134352" << "";
    // The input order is the reverse of the path order, so copying the qualifiers as they come
    // would fail here.
    QTest::newRow("qualifiers in path order 22, 10, 21 whatever the input order")
            << "(21)S1(10)ABC123(22)V(01)09506000134352" << ""
            << "https://id.gs1.org/01/09506000134352/22/V/10/ABC123/21/S1" << "";
    // The batch (10) comes last in the input yet lands in the path, because it qualifies the GTIN;
    // (17) and (3103) qualify nothing and follow the question mark in the order given.
    QTest::newRow("other AIs as query parameters, in input order")
            << "(01)09506000134352(17)271231(3103)000450(10)L1" << ""
            << "https://id.gs1.org/01/09506000134352/10/L1?17=271231&3103=000450" << "";
    // A bare slash would start a new path segment and a bare percent sign would read as an escape,
    // so both must be encoded. The exclamation mark is encoded too, while underscore, hyphen and
    // full stop stay as they are.
    QTest::newRow("values percent-encoded beyond the unreserved characters")
            << "(01)09506000134352(10)A+B/C%D!_-." << ""
            << "https://id.gs1.org/01/09506000134352/10/A%2BB%2FC%25D%21_-." << "";
    // The domain ends in a slash, and the expected URI has just one slash before the key.
    QTest::newRow("a domain without a scheme gets https") << "(00)106141411234567897" << "example.com/dl/"
                                                         << "https://example.com/dl/00/106141411234567897" << "";
    QTest::newRow("an http domain") << "(414)9521321000018" << "http://example.org"
                                    << "http://example.org/414/9521321000018" << "";
    // The first thirteen digits, weighted 3, 1, 3 and so on from the left, sum to 78; 2 brings
    // that to 80, so a final 3 is wrong.
    QTest::newRow("the element string's checks") << "(01)09506000134353" << "" << ""
                                                 << "AI (01): check digit 3 is wrong, expected 2";
    QTest::newRow("no primary key") << "(10)ABC(17)271231" << "" << ""
                                    << "a Digital Link needs a primary key: (01) GTIN, (00) SSCC, (401) GINC, "
                                       "(402) GSIN, (414) or (415) GLN";
    // The message names the keys in input order, (01) before (00), not in numeric order.
    QTest::newRow("two primary keys") << "(01)09506000134352(00)106141411234567897" << "" << ""
                                      << "a Digital Link has one primary key; (01) and (00) given";
    // The repeat is refused even though the two values differ; neither one wins.
    QTest::newRow("an AI twice") << "(01)09506000134352(10)A(10)B" << "" << "" << "AI (10) is given twice";
    // The query of a Digital Link carries application identifiers, so a resolver address that
    // brings its own query is refused.
    QTest::newRow("a domain with a query") << "(01)09506000134352" << "https://example.com/?a=1" << ""
                                           << "'https://example.com/?a=1' is not an http or https address for a "
                                              "Digital Link (such as https://id.gs1.org)";
    QTest::newRow("an ftp domain") << "(01)09506000134352" << "ftp://example.com" << ""
                                   << "'ftp://example.com' is not an http or https address for a Digital Link "
                                      "(such as https://id.gs1.org)";
    // A resolver is parsed as a web address, not patched into one.
    QTest::newRow("a scheme with one slash is no host named https")
            << "(01)09506000134352" << "https:/example.com" << ""
            << "'https:/example.com' is not an http or https address for a Digital Link (such as https://id.gs1.org)";
    // Compare the row with port 8080 below: a colon after a host name introduces a port there, but
    // here it follows a scheme name, so the text is not taken for a host called http.
    QTest::newRow("a scheme without slashes") << "(01)09506000134352" << "http:example.com" << ""
                                              << "'http:example.com' is not an http or https address for a Digital "
                                                 "Link (such as https://id.gs1.org)";
    QTest::newRow("port 0") << "(01)09506000134352" << "https://example.com:0/dl" << ""
                            << "'https://example.com:0/dl' names port 0, which no resolver listens on";
    QTest::newRow("a dot-dot segment") << "(01)09506000134352" << "https://example.com/a/../dl" << ""
                                       << "'https://example.com/a/../dl' holds the path segment '..', which clients "
                                          "resolve away";
    // The escape is decoded before the segment is judged, which is why the message shows a plain
    // dot where the input had %2E.
    QTest::newRow("a percent-encoded dot segment") << "(01)09506000134352" << "example.com/%2E/dl" << ""
                                                   << "'example.com/%2E/dl' holds the path segment '.', which clients "
                                                      "resolve away";
    QTest::newRow("a name with a port gets https") << "(01)09506000134352" << "example.com:8080/dl"
                                                   << "https://example.com:8080/dl/01/09506000134352" << "";
    // Scheme and host are lowered to small letters in the result.
    QTest::newRow("a scheme in capitals") << "(01)09506000134352" << "HTTPS://Example.com"
                                          << "https://example.com/01/09506000134352" << "";
}

void tst_Gs1DigitalLink::buildsTheUri()
{
    QFETCH(QString, elementString);
    QFETCH(QString, domain);
    QFETCH(QString, uri);
    QFETCH(QString, error);

    // A single call does the parsing, the checks and the building; the four accessors below then
    // describe that one result.
    const Gs1DigitalLink link = Gs1DigitalLink::fromElementString(elementString, domain);
    QCOMPARE(link.uri(), uri);
    QCOMPARE(link.errorString(), error);
    // A refused row has an empty URI, so validity must go together with having a URI.
    QCOMPARE(link.isValid(), !uri.isEmpty());
}

void tst_Gs1DigitalLink::readsTheElementsBack_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("elementString"); // empty when it is no valid Digital Link
    QTest::addColumn<QString>("error");
    // This is independent of validity: a wrong check digit leaves it true, a page without a key
    // makes it false. A caller can thus tell a faulty Digital Link from an ordinary address.
    QTest::addColumn<bool>("address");          // a primary key in the path, valid or not

    QTest::newRow("GS1's example") << "https://id.gs1.org/01/09506000134352/10/ABC123"
                                   << "(01)09506000134352(10)ABC123" << "" << true;
    // The segment before the key is skipped, %2F comes back as a slash inside the serial number,
    // and the non-numeric linkType is dropped without an error.
    QTest::newRow("a path prefix of the resolver, query AIs, other parameters passed over")
            << "https://example.com/products/01/09506000134352/21/S%2F1?17=271231&linkType=gs1:pip"
            << "(01)09506000134352(21)S/1(17)271231" << "" << true;
    // The missing leading zero is added. It does not disturb the check digit, since the weights
    // count from the right.
    QTest::newRow("a GTIN-13 stands for its 14 digits") << "https://id.gs1.org/01/9506000134352"
                                                        << "(01)09506000134352" << "" << true;
    // Serial before batch breaks the path order, and then the path no longer counts as holding a
    // key at all, hence false in the last column.
    QTest::newRow("qualifiers out of order") << "https://id.gs1.org/01/09506000134352/21/S1/10/L1" << ""
                                             << "no GS1 primary key in the path" << false;
    QTest::newRow("a web page") << "https://example.com/about" << "" << "no GS1 primary key in the path" << false;
    QTest::newRow("a wrong check digit") << "https://id.gs1.org/01/09506000134353" << ""
                                         << "AI (01): check digit 3 is wrong, expected 2" << true;
    QTest::newRow("not a web address") << "urn:epc:id:sgtin:0614141.812345.6789" << ""
                                       << "not an http or https address" << false;
    // What the encoder refuses is no Digital Link when read either.
    QTest::newRow("an AI twice in the query") << "https://id.gs1.org/01/09506000134352?17=271231&17=281231" << ""
                                              << "AI (17) is given twice" << true;
    QTest::newRow("a second primary key in the query")
            << "https://id.gs1.org/01/09506000134352?00=106141411234567897" << ""
            << "a Digital Link has one primary key; (01) and (00) given" << true;
    QTest::newRow("a second primary key in the path")
            << "https://id.gs1.org/00/106141411234567897/01/09506000134352" << ""
            << "a Digital Link has one primary key; (00) and (01) given" << true;
    // Expiry date (17) is welcome in the query, but (21) belongs to the key and is refused there.
    QTest::newRow("a key qualifier in the query") << "https://id.gs1.org/01/09506000134352?21=S1" << ""
                                                  << "AI (21) qualifies the key (01): it belongs in the path, not "
                                                     "the query"
                                                  << true;
    // Two rules apply to this input, and the repeat is reported rather than the misplaced
    // qualifier.
    QTest::newRow("a path qualifier again in the query") << "https://id.gs1.org/01/09506000134352/10/A?10=B" << ""
                                                         << "AI (10) is given twice" << true;
    // Unlike linkType above, a numeric name is reported as an unknown AI instead of being passed
    // over.
    QTest::newRow("an AI this reader does not know") << "https://id.gs1.org/01/09506000134352?7777=1" << ""
                                                     << "AI (7777) is not supported" << true;
    // Positions count from 1 over the whole URI: 40 characters run up to the slash after 10, A is
    // the 41st and the percent sign the 42nd.
    QTest::newRow("bad percent-encoding") << "https://id.gs1.org/01/09506000134352/10/A%zz" << ""
                                          << "bad percent-encoding at character 42: '%zz' is no %XX escape" << true;
    QTest::newRow("a percent sign at the end") << "https://id.gs1.org/01/09506000134352/10/A%" << ""
                                               << "bad percent-encoding at character 42: '%' is no %XX escape"
                                               << true;
}

void tst_Gs1DigitalLink::readsTheElementsBack()
{
    QFETCH(QString, uri);
    QFETCH(QString, elementString);
    QFETCH(QString, error);
    QFETCH(bool, address);

    const Gs1DigitalLink link = Gs1DigitalLink::fromUri(uri);
    QCOMPARE(link.elementString(), elementString);
    QCOMPARE(link.errorString(), error);
    QCOMPARE(link.isValid(), !elementString.isEmpty());
    QCOMPARE(link.isDigitalLinkAddress(), address);
    if (link.isValid()) {
        // The rebuilt link uses the default resolver, so a path prefix and foreign parameters are
        // gone by now. Comparing the elements instead of the URIs allows for that.
        const Gs1DigitalLink again = Gs1DigitalLink::fromElementString(link.elementString());
        QCOMPARE(Gs1DigitalLink::fromUri(again.uri()).elementString(), elementString);
    }
}

// No application object is created; the tests work on strings alone.
QTEST_APPLESS_MAIN(tst_Gs1DigitalLink)
#include "tst_gs1digitallink.moc"
