#pragma once
// Test support: OFX statements written by hand to the two grammars of the format, the SGML form of
// version 1 (a header of name:value lines, leaves without end tags, CR LF) and the XML form of
// version 2 (a declaration and processing instruction, every element closed, indented).

#include <string>
#include <vector>

struct OfxTxn {
  std::string posted, amount, id, name, memo;
};

inline const char kSgmlHeader[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
    "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

// An SGML statement: leaves without end tags, CR LF line breaks.
inline std::string Sgml(const std::vector<OfxTxn>& txns, const std::string& account = "123456789",
                 const std::string& balance = "2205.50", const std::string& header = kSgmlHeader) {
  std::string s = header +
                  "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
                  "<DTSERVER>20240315120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n"
                  "<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
                  "<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>" +
                  account +
                  "\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20240301\r\n"
                  "<DTEND>20240315\r\n";
  for (const OfxTxn& t : txns) {
    s += "<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>" + t.posted + "\r\n<TRNAMT>" + t.amount + "\r\n<FITID>" + t.id + "\r\n";
    if (!t.name.empty()) s += "<NAME>" + t.name + "\r\n";
    if (!t.memo.empty()) s += "<MEMO>" + t.memo + "\r\n";
    s += "</STMTTRN>\r\n";
  }
  s += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>" + balance +
       "\r\n<DTASOF>20240315\r\n</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return s;
}

// The XML form: a declaration, processing instruction, every element closed, indented.
inline std::string Xml(const std::vector<OfxTxn>& txns, const std::string& set = "CREDITCARDMSGSRSV1",
                const std::string& encoding = "UTF-8") {
  const bool card = set.rfind("CREDITCARD", 0) == 0;
  const std::string trnrs = card ? "CCSTMTTRNRS" : "STMTTRNRS", rs = card ? "CCSTMTRS" : "STMTRS",
                    from = card ? "CCACCTFROM" : "BANKACCTFROM";
  std::string s = "<?xml version=\"1.0\" encoding=\"" + encoding +
                  "\" standalone=\"no\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" "
                  "OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX>\n  <" +
                  set + ">\n    <" + trnrs + ">\n      <TRNUID>7</TRNUID>\n      <" + rs +
                  ">\n        <CURDEF>USD</CURDEF>\n        <" + from + "><ACCTID>4111-XXXX</ACCTID></" + from +
                  ">\n        <BANKTRANLIST>\n";
  for (const OfxTxn& t : txns) {
    s += "          <STMTTRN>\n            <TRNTYPE>DEBIT</TRNTYPE>\n            <DTPOSTED>" + t.posted +
         "</DTPOSTED>\n            <TRNAMT>" + t.amount + "</TRNAMT>\n            <FITID>" + t.id + "</FITID>\n";
    if (!t.name.empty()) s += "            <NAME>" + t.name + "</NAME>\n";
    if (!t.memo.empty()) s += "            <MEMO>" + t.memo + "</MEMO>\n";
    s += "          </STMTTRN>\n";
  }
  s += "        </BANKTRANLIST>\n        <LEDGERBAL><BALAMT>-310.00</BALAMT><DTASOF>20240315</DTASOF></LEDGERBAL>\n"
       "      </" + rs + ">\n    </" + trnrs + ">\n  </" + set + ">\n</OFX>\n";
  return s;
}

