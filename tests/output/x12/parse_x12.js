// Parses each EDI file named on the command line with node-x12 in strict mode and prints, per file,
// "FILE path", then either "ERROR message" or one line per segment of the interchange (ISA, GS,
// ST, the transaction's segments, SE, GE, IEA) as the tag and the element values as node-x12 read
// them, joined by the unit separator (0x1F); then "END". Exit 1 when any file failed to parse.
'use strict';
const fs = require('fs');
const { X12Parser } = require('node-x12');

const US = '\x1f';
let failed = false;
for (const path of process.argv.slice(2)) {
  console.log(`FILE ${path}`);
  try {
    const interchange = new X12Parser(true).parse(fs.readFileSync(path, 'utf8'));
    const line = (tag, segment) => console.log([tag, ...segment.elements.map((e) => e.value)].join(US));
    line('ISA', interchange.header);
    for (const group of interchange.functionalGroups) {
      line('GS', group.header);
      for (const transaction of group.transactions) {
        line('ST', transaction.header);
        for (const segment of transaction.segments) line(segment.tag, segment);
        line('SE', transaction.trailer);
      }
      line('GE', group.trailer);
    }
    line('IEA', interchange.trailer);
  } catch (error) {
    failed = true;
    console.log(`ERROR ${String(error.message || error).replace(/\n/g, ' ')}`);
  }
  console.log('END');
}
process.exit(failed ? 1 : 0);
