// The text of a file as writers have them: UTF-8 with or without a byte-order
// mark, UTF-16 (Notepad's "Unicode") by its mark, or the legacy Chinese
// encoding of Windows text files (GB18030, which covers GBK and GB2312).
// Line ends come out as LF. A file that none of them reads exactly is
// refused rather than imported with replacement characters.

export class UndecodableTextError extends Error {
  constructor() {
    super("undecodable text");
    this.name = "UndecodableTextError";
  }
}

const MARKS: readonly { bytes: readonly number[]; encoding: string }[] = [
  { bytes: [0xef, 0xbb, 0xbf], encoding: "utf-8" },
  { bytes: [0xff, 0xfe], encoding: "utf-16le" },
  { bytes: [0xfe, 0xff], encoding: "utf-16be" },
];

function startsWith(bytes: Uint8Array, mark: readonly number[]): boolean {
  return mark.every((byte, index) => bytes[index] === byte);
}

// The decoded text, or undefined when the bytes are not valid in `encoding`.
function decodeExactly(bytes: Uint8Array, encoding: string): string | undefined {
  try {
    return new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return undefined;
  }
}

// Control characters other than tab, line ends and form feed mean the bytes
// were something else: a binary file, UTF-16 without its mark.
function holdsControlCharacters(text: string): boolean {
  for (let index = 0; index < text.length; index++) {
    const code = text.charCodeAt(index);
    if (code < 0x20 && code !== 0x09 && code !== 0x0a && code !== 0x0c && code !== 0x0d) return true;
  }
  return false;
}

export function decodeText(bytes: Uint8Array): string {
  const marked = MARKS.find((entry) => startsWith(bytes, entry.bytes));
  const text = marked
    ? decodeExactly(bytes.subarray(marked.bytes.length), marked.encoding)
    : (decodeExactly(bytes, "utf-8") ?? decodeExactly(bytes, "gb18030"));
  if (text === undefined || holdsControlCharacters(text)) throw new UndecodableTextError();
  return text.replace(/\r\n?/g, "\n");
}
