import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { t } from "../i18n/t";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { Icon } from "./Icon";
import { Input } from "./Input";

describe("Button", () => {
  it("composes its classes from variant, size and state", () => {
    render(
      <>
        <Button>默认</Button>
        <Button variant="destructive" size="sm" disabled className="wide">
          删除
        </Button>
      </>,
    );
    expect(screen.getByText("默认").className).toBe("btn btn-primary btn-default");
    expect(screen.getByText("删除").className).toBe("btn btn-destructive btn-sm btn-disabled wide");
  });

  it("ignores clicks while disabled but still passes mouse-down", () => {
    const onClick = vi.fn();
    const onMouseDown = vi.fn();
    const { rerender } = render(
      <Button disabled onClick={onClick} onMouseDown={onMouseDown}>
        保存
      </Button>,
    );
    fireEvent.mouseDown(screen.getByText("保存"));
    fireEvent.click(screen.getByText("保存"));
    expect(onMouseDown).toHaveBeenCalledTimes(1);
    expect(onClick).not.toHaveBeenCalled();

    rerender(
      <Button onClick={onClick} onMouseDown={onMouseDown}>
        保存
      </Button>,
    );
    fireEvent.click(screen.getByText("保存"));
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe("Dialog", () => {
  it("draws nothing while closed", () => {
    const { container } = render(<Dialog open={false} title="删除版本" />);
    expect(container).toBeEmptyDOMElement();
  });

  it("closes on the mask and the close control, not on a click inside", () => {
    const onClose = vi.fn();
    render(
      <Dialog open title="删除版本" onClose={onClose} className="narrow">
        <p>确定删除该版本吗？</p>
      </Dialog>,
    );
    expect(screen.getByRole("dialog").className).toBe("dialog-panel narrow");
    fireEvent.click(screen.getByText("确定删除该版本吗？"));
    fireEvent.click(screen.getByText("删除版本"));
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: t("common.close") }));
    const mask = document.querySelector(".dialog-mask")!;
    fireEvent.mouseDown(mask);
    fireEvent.click(mask);
    expect(onClose).toHaveBeenCalledTimes(2);
    // A press that began in the panel (a text selection dragged out) is no click on the mask.
    fireEvent.mouseDown(screen.getByText("确定删除该版本吗？"));
    fireEvent.click(mask);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("has no title row without a title", () => {
    render(<Dialog open>正文</Dialog>);
    expect(document.querySelector(".dialog-title")).toBeNull();
  });
});

describe("Icon", () => {
  it.each([
    ["book", "📖"],
    ["close", "✕"],
    ["chevronRight", "›"],
    ["✓", "✓"], // a name outside the table is drawn as itself
  ])("draws %s as the glyph %s", (name, glyph) => {
    render(<Icon name={name} size={18} color="red" />);
    const icon = screen.getByText(glyph);
    expect(icon).toHaveClass("icon");
    expect(icon).toHaveStyle({ fontSize: "18px", color: "rgb(255, 0, 0)" });
  });

  it("draws the gear as a vector mask in the given colour", () => {
    const { container } = render(<Icon name="gear" size="2em" color="rgb(1, 2, 3)" />);
    const gear = container.querySelector<HTMLElement>("[data-icon=gear]")!;
    expect(gear.textContent).toBe("");
    expect(gear).toHaveStyle({ width: "2em", height: "2em", backgroundColor: "rgb(1, 2, 3)" });
    expect(gear.getAttribute("style")).toContain("data:image/svg+xml");
  });

  it("sizes to 28 px by default", () => {
    render(<Icon name="plus" />);
    expect(screen.getByText("+")).toHaveStyle({ fontSize: "28px" });
  });
});

describe("Input", () => {
  function Field(props: { onEnter?: () => void; onBlur?: (value: string) => void; focus?: boolean }) {
    const [value, setValue] = useState("");
    return <Input value={value} onChange={setValue} placeholder="新文章标题..." {...props} />;
  }

  it("reports edits, Enter and leaving the field", () => {
    const onEnter = vi.fn();
    const onBlur = vi.fn();
    render(<Field onEnter={onEnter} onBlur={onBlur} />);
    const field = screen.getByPlaceholderText("新文章标题...");
    fireEvent.change(field, { target: { value: "长夜" } });
    fireEvent.keyDown(field, { key: "Enter", isComposing: true });
    expect(onEnter).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(onEnter).toHaveBeenCalledTimes(1);
    expect(onBlur).toHaveBeenCalledWith("长夜");
  });

  it("masks a password and wraps the field in the input class", () => {
    render(<Input value="sk-1" type="password" className="wide" />);
    const field = document.querySelector("input")!;
    expect(field.type).toBe("password");
    expect(field.parentElement!.className).toBe("input wide");
  });

  it("takes the focus after a zero-length delay when focus turns true", () => {
    vi.useFakeTimers();
    const { rerender } = render(<Field />);
    rerender(<Field focus />);
    const field = screen.getByPlaceholderText("新文章标题...");
    expect(field).not.toHaveFocus();
    vi.advanceTimersByTime(0);
    expect(field).toHaveFocus();
    vi.useRealTimers();
  });
});
