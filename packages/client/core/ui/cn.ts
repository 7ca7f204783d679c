type ClassPart = string | false | null | undefined;

// Joins the class names that are present: cn("btn", disabled && "btn-disabled").
export function cn(...parts: ClassPart[]): string {
  return parts.filter(Boolean).join(" ");
}
